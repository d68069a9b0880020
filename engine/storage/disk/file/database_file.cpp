#include "engine/storage/disk/file/database_file.hpp"

#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/storage/disk/file/file_format.hpp"
#include "platform/system/clock.hpp"

namespace kes {
namespace {

using platform::EOSError;
using platform::TBytes;

constexpr int ReopenAttempts = 3;
constexpr std::chrono::milliseconds ReopenPause{1000};

/// From a signature to the end of the size field of the crypto header.
constexpr std::size_t CandidateSize = TKESDBHeader::Size + sizeof(std::int16_t);
constexpr std::size_t SearchWindowSize = 65536;

/// The size of the open file, or -1 when even that cannot be had.
std::int64_t SizeIfKnown(platform::TFile& file) {
    try {
        return file.Size();
    } catch (const EOSError&) {
        return -1;
    }
}

bool StartsWithHeader(TBytes bytes) {
    const TKESDBHeader header = TKESDBHeader::Load(bytes);
    return header.Signature == DatabaseSignature && header.HeaderSize == TKESDBHeader::Size;
}

/// A program that contains the engine contains the signature too; the sizes that follow tell a real header from it.
std::optional<std::size_t> FindHeader(TBytes window) {
    const std::string_view text = platform::CharsOf(window);
    for (std::size_t at = text.find(DatabaseSignature); at != text.npos; at = text.find(DatabaseSignature, at + 1)) {
        if (window.size() - at < CandidateSize) break;
        if (StartsWithHeader(window.subspan(at)) &&
            platform::Load<std::int16_t>(window, at + TKESDBHeader::Size) == TKESCryptoHeader::Size) {
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace

TKESDatabaseFile::TKESDatabaseFile(std::filesystem::path fileName, std::unique_ptr<platform::TFile> file,
                                   platform::TFileAccess access, platform::TFileShare share)
    : FFileName(std::move(fileName)),
      FAccessMode(access),
      FShareMode(share),
      FFile(std::move(file)),
      FIdentity(FFile->Identity()),
      FRefusesWrites(access == platform::TFileAccess::ReadOnly) {}

TKESDatabaseFile TKESDatabaseFile::CreateAndOpenFile(const std::filesystem::path& fileName) {
    if (fileName.empty()) throw EKESException(30374, "Cannot create file with blank FileName");
    try {
        return {fileName, platform::FileSystem().Create(fileName), platform::TFileAccess::ReadWrite,
                platform::TFileShare::Exclusive};
    } catch (const EOSError& error) {
        throw EKESException(30361, "Cannot create file: '%s' Error code: %d. ErrorMessage: %s", fileName,
                            error.ErrorCode(), error.ErrorText());
    }
}

TKESDatabaseFile TKESDatabaseFile::OpenFile(const std::filesystem::path& fileName, platform::TFileAccess access,
                                            platform::TFileShare share) {
    try {
        return {fileName, platform::FileSystem().Open(fileName, access, share), access, share};
    } catch (const EOSError& error) {
        throw EKESException(30364, "Cannot open file:'%s' Error code: %d. ErrorMessage: %s", fileName,
                            error.ErrorCode(), error.ErrorText());
    }
}

template <class TOperation>
auto TKESDatabaseFile::RetryAfterReopening(TOperation operation) {
    try {
        return operation();
    } catch (const EOSError&) {
        if (!ReopenDatabaseFile()) throw;
    }
    return operation();
}

bool TKESDatabaseFile::ReopenDatabaseFile() {
    // A new descriptor would hold none of the old one's locks, and work would go on as if it did.
    if (FHeldLockCount > 0 || SizeIfKnown(*FFile) >= 0) return false;
    for (int attempt = 0; attempt < ReopenAttempts; ++attempt) {
        if (attempt > 0) platform::Clock().Sleep(ReopenPause);
        try {
            auto file = platform::FileSystem().Open(FFileName, FAccessMode, FShareMode);
            if (file->Identity() != FIdentity) return false;
            FFile = std::move(file);
            return true;
        } catch (const EOSError&) {
            // The share may be back after the pause.
        }
    }
    return false;
}

void TKESDatabaseFile::CheckWritable() const {
    if (FRefusesWrites) throw EOSError(EACCES, "write", FFileName);
}

void TKESDatabaseFile::RaiseTransferError(int errorCode, std::string_view verb, std::int64_t position,
                                          std::size_t count, const EOSError& cause) {
    throw EKESException(errorCode,
                        "Cannot %s file: '%s' Position = %d, Count = %d, FilePosition = %d, FileSize = %d, "
                        "ErrorCode:%d. ErrorMessage: %s",
                        verb, FFileName, position, count, position, SizeIfKnown(*FFile), cause.ErrorCode(),
                        cause.ErrorText());
}

std::size_t TKESDatabaseFile::ReadBuffers(std::span<const platform::TMutableBytes> buffers, std::int64_t position,
                                          int errorCode) {
    try {
        return RetryAfterReopening([&] { return FFile->ReadAt(position, buffers); });
    } catch (const EOSError& error) {
        RaiseTransferError(errorCode, "Read from", position, platform::TotalSize(buffers), error);
    }
}

void TKESDatabaseFile::WriteBuffers(std::span<const TBytes> buffers, std::int64_t position, int errorCode) {
    try {
        CheckWritable();
        RetryAfterReopening([&] { FFile->WriteAt(position, buffers); });
    } catch (const EOSError& error) {
        RaiseTransferError(errorCode, "Write to", position, platform::TotalSize(buffers), error);
    }
}

std::int64_t TKESDatabaseFile::Size() {
    try {
        return RetryAfterReopening([&] { return FFile->Size(); });
    } catch (const EOSError& error) {
        throw EKESException(30371, "Cannot Get File Size for file: '%s'. ErrorCode:%d. ErrorMessage: %s", FFileName,
                            error.ErrorCode(), error.ErrorText());
    }
}

void TKESDatabaseFile::SetSize(std::int64_t size) {
    try {
        CheckWritable();
        RetryAfterReopening([&] { FFile->SetSize(size); });
    } catch (const EOSError& error) {
        if (error.ErrorCode() == ENOSPC || error.ErrorCode() == EDQUOT) {
            throw EKESException(30370, "Cannot Truncate File '%s' to %d bytes: the disk is full", FFileName, size);
        }
        throw EKESException(30370, "Cannot Truncate File '%s' to %d bytes. ErrorCode:%d. ErrorMessage: %s", FFileName,
                            size, error.ErrorCode(), error.ErrorText());
    }
}

void TKESDatabaseFile::FlushFileBuffers() {
    try {
        if (!FFlushFailure) return FFile->Flush();
    } catch (const EOSError& error) {
        FFlushFailure = error;
    }
    throw EKESException(30379, "Cannot flush file buffers for file: '%s'. ErrorCode:%d. ErrorMessage: %s", FFileName,
                        FFlushFailure->ErrorCode(), FFlushFailure->ErrorText());
}

bool TKESDatabaseFile::LockByte(platform::TByteRange range) {
    if (!RetryAfterReopening([&] { return FFile->TryLock(range); })) return false;
    ++FHeldLockCount;
    return true;
}

bool TKESDatabaseFile::UnlockByte(platform::TByteRange range) noexcept {
    try {
        if (!FFile->Unlock(range)) return false;
    } catch (const EOSError&) {
        return false;
    }
    --FHeldLockCount;
    return true;
}

std::int64_t TKESDatabaseFile::FindSignature() {
    std::array<std::byte, TKESDBHeader::Size> start{};
    ReadBuffer(start, 0, 10464);
    if (StartsWithHeader(start)) return 0;

    // The windows overlap, so that each candidate lies wholly in one of them.
    platform::TByteVector window(SearchWindowSize);
    for (std::int64_t position = 0;; position += SearchWindowSize - CandidateSize) {
        const std::size_t count = ReadBuffer(window, position, 10464);
        if (const auto found = FindHeader(TBytes(window).first(count))) return position + std::int64_t(*found);
        if (count < window.size()) return 0;
    }
}

}  // namespace kes
