#include "platform/system/file_stream.hpp"

#include <algorithm>

namespace platform {

TFileStream::TFileStream(const std::filesystem::path& path)
    : FFile(FileSystem().Open(path, TFileAccess::ReadOnly, TFileShare::DenyWrite)) {}

std::size_t TFileStream::Read(TMutableBytes buffer) {
    const std::size_t count = FFile->ReadAt(FPosition, buffer);
    FPosition += static_cast<std::int64_t>(count);
    return count;
}

std::size_t TFileStream::Write(TBytes buffer) {
    FFile->WriteAt(FPosition, buffer);
    FPosition += std::ssize(buffer);
    return buffer.size();
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    return FPosition = SeekTarget(offset, origin, FPosition, origin == soEnd ? Size() : 0);
}

void TFileStream::SetSize(std::int64_t size) {
    size = std::max<std::int64_t>(size, 0);
    FFile->SetSize(size);
    FPosition = std::min(FPosition, size);
}

TByteVector ReadFile(const std::filesystem::path& path) {
    return TFileStream(path).ReadAll();
}

}  // namespace platform
