#include "platform/system/posix_file.hpp"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {
namespace {

// Share modes are shared locks on four bytes far beyond any data. An opener first sets the marks that describe it, and
// then looks for marks of others that contradict them; so of two that race, at least one sees the other.
constexpr std::int64_t FirstMark = std::int64_t{1} << 62;
constexpr TByteRange DenyAllMark{FirstMark};
constexpr TByteRange DenyWriteMark{FirstMark + 1};
constexpr TByteRange OpenMark{FirstMark + 2};
constexpr TByteRange WriterMark{FirstMark + 3};

/// The bytes from the start of `first` to the end of `last`.
constexpr TByteRange Through(TByteRange first, TByteRange last) {
    return {first.Offset, last.Offset + last.Count - first.Offset};
}

template <class TCall>
auto RetryInterrupted(TCall call) {
    auto result = call();
    while (result < 0 && errno == EINTR) result = call();
    return result;
}

/// Moves the bytes of `buffers`, one behind the other, from or to the file at `offset` through `transfer`, a read or a
/// write that takes pieces, in as few calls as may be. Answers the count, which falls short only when a call moves
/// nothing, or -1 with errno when a call fails.
template <class TBuffer, class TTransfer>
ssize_t TransferAt(std::int64_t offset, std::span<const TBuffer> buffers, TTransfer transfer) {
    std::array<iovec, 256> pieces;
    ssize_t total = 0;
    std::size_t done = 0;  // counted from the start of the first buffer that is left
    while (true) {
        for (; !buffers.empty() && done >= buffers.front().size(); buffers = buffers.subspan(1)) {
            done -= buffers.front().size();
        }
        if (buffers.empty()) return total;

        const std::size_t pieceCount = std::min(buffers.size(), pieces.size());
        for (std::size_t i = 0; i < pieceCount; ++i) {
            const auto piece = buffers[i].subspan(i == 0 ? done : 0);
            pieces[i] = {const_cast<std::byte*>(piece.data()), piece.size()};
        }
        const ssize_t count =
            RetryInterrupted([&] { return transfer(pieces.data(), static_cast<int>(pieceCount), offset + total); });
        if (count <= 0) return count < 0 ? count : total;
        total += count;
        done += static_cast<std::size_t>(count);
    }
}

struct flock LockRequest(TByteRange range, short type) {
    return {.l_type = type, .l_whence = SEEK_SET, .l_start = range.Offset, .l_len = range.Count};
}

/// The part of `lock` that lies within `range`, if any.
std::optional<TByteRange> Overlap(TByteRange lock, TByteRange range) {
    const std::int64_t begin = std::max(lock.Offset, range.Offset);
    const std::int64_t end = std::min(lock.End(), range.End());
    return begin < end ? std::optional(TByteRange{begin, end - begin}) : std::nullopt;
}

}  // namespace

TPosixFile::TPosixFile(const std::filesystem::path& path, int flags)
    : FPath(path),
      FWritable((flags & O_ACCMODE) != O_RDONLY),
      FDescriptor(RetryInterrupted([&] { return open(path.c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR); })) {
    if (FDescriptor < 0) Raise(flags & O_CREAT ? "create" : "open");
}

TPosixFile::~TPosixFile() {
    close(FDescriptor);
}

void TPosixFile::ClaimShare(TFileShare share) {
    bool collides = !SetLock(FWritable ? Through(OpenMark, WriterMark) : OpenMark, F_RDLCK);
    if (share == TFileShare::Exclusive) collides |= !SetLock(DenyAllMark, F_RDLCK) || FindForeignLock(OpenMark);
    if (share == TFileShare::DenyWrite) collides |= !SetLock(DenyWriteMark, F_RDLCK) || FindForeignLock(WriterMark);
    if (collides || FindForeignLock(FWritable ? Through(DenyAllMark, DenyWriteMark) : DenyAllMark)) {
        throw EOSError(EBUSY, "open", FPath);
    }
}

struct stat TPosixFile::Status() const {
    struct stat status {};
    if (fstat(FDescriptor, &status) != 0) Raise("examine");
    return status;
}

void TPosixFile::SetPermissions(mode_t mode) {
    // Memory sticks often have no permissions to set, and are a good place for a backup all the same.
    if (fchmod(FDescriptor, mode & ALLPERMS) != 0 && errno != EPERM) Raise("set the permissions of");
}

std::size_t TPosixFile::ReadAt(std::int64_t offset, std::span<const TMutableBytes> buffers) {
    const ssize_t count = TransferAt(offset, buffers, [this](const iovec* pieces, int pieceCount, off_t at) {
        return pieceCount == 1 ? pread(FDescriptor, pieces[0].iov_base, pieces[0].iov_len, at)
                               : preadv(FDescriptor, pieces, pieceCount, at);
    });
    if (count < 0) Raise("read");
    return static_cast<std::size_t>(count);
}

void TPosixFile::WriteAt(std::int64_t offset, std::span<const TBytes> buffers) {
    const std::size_t size = TotalSize(buffers);
    const ssize_t count = TransferAt(offset, buffers, [this](const iovec* pieces, int pieceCount, off_t at) {
        return pieceCount == 1 ? pwrite(FDescriptor, pieces[0].iov_base, pieces[0].iov_len, at)
                               : pwritev(FDescriptor, pieces, pieceCount, at);
    });
    if (count >= 0 && static_cast<std::size_t>(count) == size) return;
    // A write that makes no headway is no success either.
    if (count >= 0) errno = EIO;
    Raise("write");
}

std::int64_t TPosixFile::Size() {
    return Status().st_size;
}

void TPosixFile::SetSize(std::int64_t size) {
    const auto cutTo = [this](std::int64_t end) {
        return RetryInterrupted([&] { return ftruncate(FDescriptor, end); });
    };
    const std::int64_t oldSize = Size();
    if (size < oldSize && cutTo(size) != 0) Raise("shorten");
    if (size <= oldSize) return;

    int error = EINTR;
    while (error == EINTR) error = posix_fallocate(FDescriptor, oldSize, size - oldSize);
    if (error != 0) {
        cutTo(oldSize);
        throw EOSError(error, "extend", FPath);
    }
}

void TPosixFile::Flush() {
    if (fdatasync(FDescriptor) != 0) Raise("flush");
}

TFileIdentity TPosixFile::Identity() {
    const struct stat status = Status();
    return {status.st_dev, status.st_ino};
}

bool TPosixFile::TryLock(TByteRange range) {
    // Room first: a lock that the kernel grants and that is not on the list could never be released.
    if (FLocks.size() == FLocks.capacity()) FLocks.reserve(std::max<std::size_t>(8, 2 * FLocks.capacity()));
    // A read-only descriptor can take only shared locks. Those keep writers out, and other readers once they look.
    if (FindOwnLock(range) || !SetLock(range, FWritable ? F_WRLCK : F_RDLCK)) return false;
    if (!FWritable && FindForeignLock(range)) {
        SetLock(range, F_UNLCK);
        return false;
    }
    FLocks.push_back(range);
    return true;
}

bool TPosixFile::Unlock(TByteRange range) {
    const auto held = std::ranges::find(FLocks, range);
    if (held == FLocks.end()) return false;
    SetLock(range, F_UNLCK);
    FLocks.erase(held);
    return true;
}

std::optional<TByteRange> TPosixFile::FindLock(TByteRange range) {
    const auto own = FindOwnLock(range);
    return own ? own : FindForeignLock(range);
}

bool TPosixFile::SetLock(TByteRange range, short type) {
    // To the kernel a length of 0 means "to the end of the file".
    assert(range.Count > 0);
    struct flock request = LockRequest(range, type);
    if (RetryInterrupted([&] { return fcntl(FDescriptor, F_OFD_SETLK, &request); }) == 0) return true;
    if (errno != EAGAIN && errno != EACCES) Raise("lock");
    return false;
}

std::optional<TByteRange> TPosixFile::FindForeignLock(TByteRange range) const {
    if (range.Count <= 0) return std::nullopt;
    struct flock answer = LockRequest(range, F_WRLCK);
    if (RetryInterrupted([&] { return fcntl(FDescriptor, F_OFD_GETLK, &answer); }) != 0) Raise("test a lock of");
    if (answer.l_type == F_UNLCK) return std::nullopt;
    return Overlap({answer.l_start, answer.l_len != 0 ? answer.l_len : range.End() - answer.l_start}, range);
}

std::optional<TByteRange> TPosixFile::FindOwnLock(TByteRange range) const {
    for (const TByteRange lock : FLocks) {
        if (const auto overlap = Overlap(lock, range)) return overlap;
    }
    return std::nullopt;
}

void TPosixFile::Raise(std::string_view action) const {
    throw EOSError(errno, action, FPath);
}

}  // namespace platform
