#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/os_error.hpp"

// The one way to files. Tests put a wrapper in its place to make a chosen operation fail. Every failure is an EOSError.

namespace platform {

enum class TFileAccess : std::uint8_t { ReadOnly, ReadWrite };

/// What an opener allows the others, in this process or another, for as long as it has the file open. It binds only
/// those who come through TFileSystem.
enum class TFileShare : std::uint8_t { Exclusive, DenyWrite, DenyNone };

/// Tells files apart whatever names they go by.
struct TFileIdentity {
    auto operator<=>(const TFileIdentity&) const = default;

    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
};

struct TByteRange {
    bool operator==(const TByteRange&) const = default;
    std::int64_t End() const { return Offset + Count; }

    std::int64_t Offset = 0;
    std::int64_t Count = 1;
};

/// An open file. Destroying it closes the file and releases its locks; a started program inherits neither.
class TFile {
public:
    virtual ~TFile() = default;

    /// Fills the `buffers`, one behind the other, unless the file ends first, and returns the number of bytes read.
    virtual std::size_t ReadAt(std::int64_t offset, std::span<const TMutableBytes> buffers) = 0;
    std::size_t ReadAt(std::int64_t offset, TMutableBytes buffer) { return ReadAt(offset, std::span(&buffer, 1)); }
    /// Writes all the `buffers`, one behind the other, in as few system calls as may be.
    virtual void WriteAt(std::int64_t offset, std::span<const TBytes> buffers) = 0;
    void WriteAt(std::int64_t offset, TBytes buffer) { WriteAt(offset, std::span(&buffer, 1)); }

    virtual std::int64_t Size() = 0;
    /// Growing reserves the space, so a full disk shows here and not at a later write; the size is then unchanged.
    virtual void SetSize(std::int64_t size) = 0;
    /// Returns when the data is on the disk. Do not try again after a failure: the lost data would be reported safe.
    virtual void Flush() = 0;
    virtual TFileIdentity Identity() = 0;

    /// Takes an exclusive lock without waiting. False when any byte of the range is locked, through another TFile or
    /// through this one. The range may lie beyond the end of the file. Locks do not hinder reading or writing, and a
    /// read-only file can take them too.
    virtual bool TryLock(TByteRange range) = 0;
    /// False unless this object holds a lock on exactly that range.
    virtual bool Unlock(TByteRange range) = 0;
    /// Some locked run of bytes within `range`, whoever holds it, this object included; not always the first.
    virtual std::optional<TByteRange> FindLock(TByteRange range) = 0;
};

class TFileSystem {
public:
    virtual ~TFileSystem() = default;

    /// Opens an existing file. Fails with EBUSY when `access` or `share` collides with another opener's. A file without
    /// any write permission bit cannot be opened for writing (EACCES), not even by root.
    virtual std::unique_ptr<TFile> Open(const std::filesystem::path& path, TFileAccess access, TFileShare share) = 0;
    /// Creates an empty, owner-only file, open exclusively for reading and writing. It takes the place of a file of
    /// that name unless someone has that one open (EBUSY).
    virtual std::unique_ptr<TFile> Create(const std::filesystem::path& path) = 0;
    /// Creates an owner-only file in the temporary folder whose name, beginning with `prefix`, is removed at once.
    virtual std::unique_ptr<TFile> CreateTemporary(std::string_view prefix) = 0;

    /// Fails with EBUSY while the file is open.
    virtual void Delete(const std::filesystem::path& path) = 0;
    /// Fails with EBUSY while the file is open, and with EEXIST when `to` exists.
    virtual void Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    /// Flushes `from`, gives it the permissions of `to` if that exists, and puts it in the place of `to` in one step
    /// that survives a power cut. It does not ask who has `to` open: to keep others out, hold `to` open exclusively.
    virtual void Replace(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};

/// The file system in use: the real one, unless a TScopedFileSystem stands in.
TFileSystem& FileSystem();

/// Puts another file system in place for the length of a scope.
class TScopedFileSystem {
public:
    explicit TScopedFileSystem(TFileSystem& fileSystem);

private:
    TScopedValue<TFileSystem*> FInUse;
};

/// Nothing when there is no such file. Links are followed.
std::optional<TFileIdentity> IdentityOf(const std::filesystem::path& path);
/// Whether both names lead to one existing file.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b);
/// Whether `path` leads to a file, as opposed to a folder or nothing. Never raises.
bool FileExists(const std::filesystem::path& path);

}  // namespace platform
