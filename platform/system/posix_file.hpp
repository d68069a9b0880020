#pragma once

#include <sys/stat.h>

#include <vector>

#include "platform/system/file.hpp"

namespace platform {

/// A file descriptor with open-file-description locks. Everything outside this folder uses it as a TFile.
class TPosixFile final : public TFile {
public:
    /// Opens with the flags of open(2), never to be inherited; a file that this creates is owner-only.
    TPosixFile(const std::filesystem::path& path, int flags);
    TPosixFile(const TPosixFile&) = delete;
    TPosixFile& operator=(const TPosixFile&) = delete;
    ~TPosixFile() override;

    /// Announces this opener to the others, until the file is closed. Raises EBUSY when it collides with one of them.
    void ClaimShare(TFileShare share);
    struct stat Status() const;
    void SetPermissions(mode_t mode);

    using TFile::ReadAt;
    using TFile::WriteAt;
    std::size_t ReadAt(std::int64_t offset, std::span<const TMutableBytes> buffers) override;
    void WriteAt(std::int64_t offset, std::span<const TBytes> buffers) override;
    std::int64_t Size() override;
    void SetSize(std::int64_t size) override;
    void Flush() override;
    TFileIdentity Identity() override;
    bool TryLock(TByteRange range) override;
    bool Unlock(TByteRange range) override;
    std::optional<TByteRange> FindLock(TByteRange range) override;

private:
    /// False when another descriptor's lock is in the way.
    bool SetLock(TByteRange range, short type);
    std::optional<TByteRange> FindForeignLock(TByteRange range) const;
    std::optional<TByteRange> FindOwnLock(TByteRange range) const;
    [[noreturn]] void Raise(std::string_view action) const;

    std::filesystem::path FPath;
    bool FWritable;
    int FDescriptor;
    /// The kernel lets a descriptor lock again what it holds, unlock what it does not hold, and never reports its own
    /// locks to it. The sessions of one process share a descriptor and must still exclude each other, hence this list.
    std::vector<TByteRange> FLocks;
};

}  // namespace platform
