#pragma once

#include <filesystem>
#include <memory>

#include "platform/base/stream.hpp"
#include "platform/system/file.hpp"

namespace platform {

/// A stream over an open file, without a buffer. A failure of the file raises EOSError.
class TFileStream final : public TStream {
public:
    /// Opens an existing file for reading, and keeps writers out.
    explicit TFileStream(const std::filesystem::path& path);
    explicit TFileStream(std::unique_ptr<TFile> file) : FFile(std::move(file)) {}

    std::size_t Read(TMutableBytes buffer) override;
    std::size_t Write(TBytes buffer) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return FFile->Size(); }
    /// A position beyond the new size moves to the end.
    void SetSize(std::int64_t size) override;

private:
    std::unique_ptr<TFile> FFile;
    std::int64_t FPosition = 0;
};

/// The whole content of a file.
TByteVector ReadFile(const std::filesystem::path& path);

}  // namespace platform
