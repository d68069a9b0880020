#pragma once

#include <cstdint>
#include <memory>

#include "engine/codecs/streams/memory_stream.hpp"

namespace kes {

/// A stream in memory that moves into a temporary file, for good, with the first write that would take it past its
/// memory limit. A move that fails raises and leaves the stream as it was.
class TKESTemporaryStream final : public TKESStream {
public:
    /// With `disableTempFiles` it stays in memory whatever its size.
    explicit TKESTemporaryStream(bool disableTempFiles = false) : FDisableTempFiles(disableTempFiles) {}

    std::int64_t MemoryLimit() const { return FMemoryLimit; }
    void SetMemoryLimit(std::int64_t limit) { FMemoryLimit = limit; }

    bool InMemory() const { return !FFileStream; }

    std::size_t Read(platform::TMutableBytes buffer) override { return Store().Read(buffer); }
    std::size_t Write(platform::TBytes buffer) override;
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override {
        return Store().Seek(offset, origin);
    }
    std::int64_t Size() override { return Store().Size(); }
    void SetSize(std::int64_t size) override { Store().SetSize(size); }

private:
    TKESStream& Store() { return InMemory() ? FMemoryStream : *FFileStream; }
    void MoveToFile();

    bool FDisableTempFiles;
    std::int64_t FMemoryLimit = 1 << 20;
    TKESMemoryStream FMemoryStream;
    std::unique_ptr<TKESStream> FFileStream;
};

}  // namespace kes
