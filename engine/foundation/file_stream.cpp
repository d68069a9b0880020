#include "engine/foundation/file_stream.hpp"

#include "engine/foundation/exception.hpp"
#include "platform/system/temporary_folder.hpp"

namespace kes {

using platform::EOSError;
using platform::FileSystem;
using platform::TFileAccess;
using platform::TFileShare;

namespace {

constexpr std::string_view TemporaryFilePrefix = "KES";

[[noreturn]] void RaiseCannotCreate(const std::filesystem::path& fileName) {
    throw EKESException(10104, "Cannot create file. FileName = %s", fileName);
}

std::unique_ptr<platform::TFile> CreateFile(const std::filesystem::path& fileName) {
    try {
        return FileSystem().Create(fileName);
    } catch (const EOSError&) {
        RaiseCannotCreate(fileName);
    }
}

std::unique_ptr<platform::TFile> CreateTemporaryFile() {
    try {
        return FileSystem().CreateTemporary(TemporaryFilePrefix);
    } catch (const EOSError&) {
        RaiseCannotCreate(platform::SystemTemporaryFolder() / TemporaryFilePrefix);
    }
}

std::unique_ptr<platform::TFile> OpenFile(const std::filesystem::path& fileName, std::uint16_t mode) {
    const int access = mode & 0x03;
    const int share = mode & 0x70;
    try {
        return FileSystem().Open(fileName, access == fmOpenRead ? TFileAccess::ReadOnly : TFileAccess::ReadWrite,
                                 share == fmShareDenyNone    ? TFileShare::DenyNone
                                 : share == fmShareDenyWrite ? TFileShare::DenyWrite
                                                             : TFileShare::Exclusive);
    } catch (const EOSError&) {
        throw EKESException(10105, "Cannot open file. FileName = %s, Mode = %d", fileName, mode);
    }
}

}  // namespace

TKESFileStream::TKESFileStream(const std::filesystem::path& fileName, std::uint16_t mode)
    : FFileName(fileName), FMode(mode), FFile(mode == fmCreate ? CreateFile(fileName) : OpenFile(fileName, mode)) {}

TKESFileStream::TKESFileStream(TKESTemporaryFile) : FMode(fmCreate), FFile(CreateTemporaryFile()) {}

std::size_t TKESFileStream::Read(platform::TMutableBytes buffer) {
    try {
        return FFile.Read(buffer);
    } catch (const EOSError&) {
        return 0;
    }
}

std::size_t TKESFileStream::Write(platform::TBytes buffer) {
    try {
        return FFile.Write(buffer);
    } catch (const EOSError&) {
        return 0;
    }
}

}  // namespace kes
