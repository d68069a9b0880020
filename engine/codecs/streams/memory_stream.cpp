#include "engine/codecs/streams/memory_stream.hpp"

#include <algorithm>

namespace kes {
namespace {

/// Doubling stops short of the largest block that the memory manager gives.
constexpr std::int64_t MaxDoubledCapacity = 0x7FFF0000;

}  // namespace

TKESMemoryStream::TKESMemoryStream(std::int64_t defaultAllocatedSize) {
    Reserve(defaultAllocatedSize);
}

std::size_t TKESMemoryStream::Read(platform::TMutableBytes buffer) {
    const std::int64_t count = std::min(std::ssize(buffer), FSize - FPosition);
    if (count <= 0) return 0;
    platform::CopyBytes(Buffer().subspan(FPosition, count), buffer);
    FPosition += count;
    return count;
}

std::size_t TKESMemoryStream::Write(platform::TBytes buffer) {
    if (buffer.empty()) return 0;
    const std::int64_t end = SeekTarget(std::ssize(buffer), platform::soCurrent, FPosition, FSize);
    Reserve(end);
    PadTo(FPosition);
    platform::CopyBytes(buffer, FBuffer.Bytes().subspan(FPosition));
    FPosition = end;
    FSize = std::max(FSize, end);
    return buffer.size();
}

std::int64_t TKESMemoryStream::Seek(std::int64_t offset, platform::TSeekOrigin origin) {
    return FPosition = SeekTarget(offset, origin, FPosition, FSize);
}

void TKESMemoryStream::SetSize(std::int64_t size) {
    if (size <= 0) FBuffer = {};
    Reserve(size);
    PadTo(size);
    FSize = std::max<std::int64_t>(size, 0);
    FPosition = std::min(FPosition, FSize);
}

void TKESMemoryStream::Reserve(std::int64_t size) {
    if (size <= Capacity()) return;
    if (FBuffer.IsEmpty()) {
        FBuffer = MemoryManager.GetMem(size);
    } else {
        FBuffer.ReallocMem(size < MaxDoubledCapacity / 2 ? 2 * size : std::max(size, MaxDoubledCapacity));
    }
}

void TKESMemoryStream::PadTo(std::int64_t size) {
    if (size > FSize) std::ranges::fill(FBuffer.Bytes().subspan(FSize, size - FSize), std::byte{0});
}

}  // namespace kes
