#include "platform/base/stream.hpp"

#include <algorithm>

#include "platform/base/exception.hpp"

namespace platform {

std::int64_t TStream::Size() {
    const std::int64_t position = Position();
    const std::int64_t size = Seek(0, soEnd);
    SetPosition(position);
    return size;
}

void TStream::ReadBuffer(TMutableBytes buffer) {
    if (!buffer.empty() && Read(buffer) != buffer.size()) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(TBytes buffer) {
    if (!buffer.empty() && Write(buffer) != buffer.size()) throw EStreamError("Stream write error");
}

void TStream::CopyFrom(TStream& source, std::int64_t count) {
    constexpr std::int64_t ChunkSize = 256 * 1024;
    TByteVector chunk;
    for (; count > 0; count -= std::ssize(chunk)) {
        chunk.resize(static_cast<std::size_t>(std::min(count, ChunkSize)));
        source.ReadBuffer(chunk);
        WriteBuffer(chunk);
    }
}

void TStream::CopyFrom(TStream& source) {
    source.SetPosition(0);
    CopyFrom(source, source.Size());
}

TByteVector TStream::ReadAll() {
    // A damaged compressed value may claim any size, so beyond this much memory is taken only as the bytes arrive.
    constexpr std::size_t TrustedSize = 16 << 20;
    const auto size = static_cast<std::size_t>(Size());
    SetPosition(0);
    TByteVector content;
    for (std::size_t done = 0; done < size; done = content.size()) {
        content.resize(std::min(size, std::max(2 * done, TrustedSize)));
        ReadBuffer(TMutableBytes(content).subspan(done));
    }
    return content;
}

std::int64_t TStream::SeekTarget(std::int64_t offset, TSeekOrigin origin, std::int64_t position, std::int64_t size) {
    const std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position : size;
    return std::max<std::int64_t>(base + std::min(offset, std::numeric_limits<std::int64_t>::max() - base), 0);
}

std::size_t TMemoryStream::Read(TMutableBytes buffer) {
    if (FPosition >= Size()) return 0;
    const std::int64_t count = std::min<std::int64_t>(std::ssize(buffer), Size() - FPosition);
    std::copy_n(FBytes.begin() + FPosition, count, buffer.begin());
    FPosition += count;
    return static_cast<std::size_t>(count);
}

std::size_t TMemoryStream::Write(TBytes buffer) {
    if (buffer.empty()) return 0;
    FBytes.resize(std::max(FBytes.size(), static_cast<std::size_t>(FPosition) + buffer.size()));
    CopyBytes(buffer, TMutableBytes(FBytes).subspan(FPosition));
    FPosition += std::ssize(buffer);
    return buffer.size();
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return FPosition = SeekTarget(offset, origin, FPosition, Size());
}

void TMemoryStream::SetSize(std::int64_t size) {
    FBytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    FPosition = std::min(FPosition, Size());
}

}  // namespace platform
