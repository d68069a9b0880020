#pragma once

#include <cstdint>

#include "engine/foundation/memory_manager.hpp"
#include "engine/foundation/stream.hpp"

namespace kes {

/// A stream over one block of the memory manager, whose errors it passes on. Growing adds zero bytes, and a seek before
/// the beginning leads to the beginning.
class TKESMemoryStream final : public TKESStream {
public:
    /// An empty stream with room for `defaultAllocatedSize` bytes.
    explicit TKESMemoryStream(std::int64_t defaultAllocatedSize = 0);
    /// Takes the block over as its content.
    explicit TKESMemoryStream(TKESBuffer buffer) : FBuffer(std::move(buffer)), FSize(Capacity()) {}

    /// The content. Valid until the stream next changes.
    platform::TBytes Buffer() const { return FBuffer.Bytes().first(FSize); }
    std::int64_t Capacity() const { return std::ssize(FBuffer.Bytes()); }

    std::size_t Read(platform::TMutableBytes buffer) override;
    std::size_t Write(platform::TBytes buffer) override;
    std::int64_t Seek(std::int64_t offset, platform::TSeekOrigin origin) override;
    std::int64_t Size() override { return FSize; }
    /// Only the size 0 gives memory back. A position beyond the new size moves to the end.
    void SetSize(std::int64_t size) override;

private:
    void Reserve(std::int64_t size);
    /// Adds zero bytes when the stream is shorter than `size`, which must fit the capacity.
    void PadTo(std::int64_t size);

    TKESBuffer FBuffer;
    std::int64_t FSize = 0;
    std::int64_t FPosition = 0;
};

}  // namespace kes
