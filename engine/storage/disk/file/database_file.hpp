#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

#include "platform/base/bytes.hpp"
#include "platform/system/file.hpp"

namespace kes {

/// An open database file: the only way from the storage engine to one. It gives failures their engine codes, and
/// opens the file anew when its descriptor has gone bad, as on a network share, and no lock is lost by that.
class TKESDatabaseFile {
public:
    /// An empty file, open exclusively, in the place of any file of that name that is not in use. Raises 30374 for a
    /// blank name, else 30361.
    static TKESDatabaseFile CreateAndOpenFile(const std::filesystem::path& fileName);
    /// Raises 30364.
    static TKESDatabaseFile OpenFile(const std::filesystem::path& fileName, platform::TFileAccess access,
                                     platform::TFileShare share);

    platform::TFileIdentity Identity() const { return FIdentity; }
    bool IsReadOnly() const { return FRefusesWrites; }
    /// From now on every change fails as it does on a file that was opened for reading.
    void RefuseWrites() { FRefusesWrites = true; }

    /// Fills the buffers one behind the other, and returns the number of bytes read, which is short only at the end of
    /// the file. Raises `errorCode`.
    std::size_t ReadBuffers(std::span<const platform::TMutableBytes> buffers, std::int64_t position, int errorCode);
    std::size_t ReadBuffer(platform::TMutableBytes buffer, std::int64_t position, int errorCode) {
        return ReadBuffers({&buffer, 1}, position, errorCode);
    }
    /// Writes the buffers one behind the other. Raises `errorCode`.
    void WriteBuffers(std::span<const platform::TBytes> buffers, std::int64_t position, int errorCode);
    void WriteBuffer(platform::TBytes buffer, std::int64_t position, int errorCode) {
        WriteBuffers({&buffer, 1}, position, errorCode);
    }

    /// Raises 30371.
    std::int64_t Size();
    /// Growing reserves the space. Raises 30370 and leaves the size as it was.
    void SetSize(std::int64_t size);
    /// Raises 30379, and so does every later call: the system reports lost data only once.
    void FlushFileBuffers();

    /// Without waiting. False when a byte of the range is locked, also by this object.
    bool LockByte(platform::TByteRange range);
    /// False unless this object held exactly that range and has released it.
    bool UnlockByte(platform::TByteRange range) noexcept;
    /// Some locked run of bytes within the range, whoever holds it.
    std::optional<platform::TByteRange> FindLock(platform::TByteRange range) { return FFile->FindLock(range); }

    /// Where the database starts, in a file that may begin with a program; 0 when it holds none.
    std::int64_t FindSignature();

private:
    TKESDatabaseFile(std::filesystem::path fileName, std::unique_ptr<platform::TFile> file,
                     platform::TFileAccess access, platform::TFileShare share);

    template <class TOperation>
    auto RetryAfterReopening(TOperation operation);
    bool ReopenDatabaseFile();
    void CheckWritable() const;
    [[noreturn]] void RaiseTransferError(int errorCode, std::string_view verb, std::int64_t position, std::size_t count,
                                         const platform::EOSError& cause);

    std::filesystem::path FFileName;
    platform::TFileAccess FAccessMode;
    platform::TFileShare FShareMode;
    std::unique_ptr<platform::TFile> FFile;
    platform::TFileIdentity FIdentity;
    bool FRefusesWrites;
    int FHeldLockCount = 0;
    std::optional<platform::EOSError> FFlushFailure;
};

}  // namespace kes
