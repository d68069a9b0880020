#include "platform/system/file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/posix_file.hpp"
#include "platform/system/random.hpp"
#include "platform/system/temporary_folder.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::optional<struct stat> StatusOf(const fs::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? std::optional(status) : std::nullopt;
}

std::unique_ptr<TPosixFile> OpenShared(const fs::path& path, int flags, TFileShare share) {
    // Between the open and the claim another file may have been renamed into this one's place.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Without O_NONBLOCK, opening a named pipe would wait for a writer. Files take no notice of it.
        auto file = std::make_unique<TPosixFile>(path, flags | O_NONBLOCK);
        const struct stat status = file->Status();
        if (S_ISDIR(status.st_mode)) throw EOSError(EISDIR, "open", path);
        if (flags == O_RDWR && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            throw EOSError(EACCES, "open", path);
        }
        file->ClaimShare(share);
        if (IdentityOf(path) == TFileIdentity{status.st_dev, status.st_ino}) return file;
    }
    throw EOSError(EBUSY, "open", path);
}

void RenameWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    // Some network file systems lack the flag; a link refuses an existing name as well.
    if (errno != EINVAL || link(from.c_str(), to.c_str()) != 0 || unlink(from.c_str()) != 0) {
        throw EOSError(errno, "rename", from);
    }
}

void FlushFolderOf(const fs::path& path) {
    try {
        TPosixFile(path.has_parent_path() ? path.parent_path() : ".", O_RDONLY | O_DIRECTORY).Flush();
    } catch (const EOSError&) {
        // The rename has happened, so a failure must not be reported as if the old file were still there.
    }
}

class TPosixFileSystem final : public TFileSystem {
public:
    std::unique_ptr<TFile> Open(const fs::path& path, TFileAccess access, TFileShare share) override {
        return OpenShared(path, access == TFileAccess::ReadWrite ? O_RDWR : O_RDONLY, share);
    }

    std::unique_ptr<TFile> Create(const fs::path& path) override {
        if (FileExists(path)) Delete(path);
        return OpenShared(path, O_RDWR | O_CREAT | O_EXCL, TFileShare::Exclusive);
    }

    std::unique_ptr<TFile> CreateTemporary(std::string_view prefix) override {
        const fs::path path = SystemTemporaryFolder() / (std::string(prefix) + NewGuidText());
        auto file = std::make_unique<TPosixFile>(path, O_RDWR | O_CREAT | O_EXCL);
        unlink(path.c_str());
        return file;
    }

    void Delete(const fs::path& path) override {
        const auto alone = OpenShared(path, O_RDONLY, TFileShare::Exclusive);
        if (unlink(path.c_str()) != 0) throw EOSError(errno, "delete", path);
    }

    void Rename(const fs::path& from, const fs::path& to) override {
        const auto alone = OpenShared(from, O_RDONLY, TFileShare::Exclusive);
        RenameWithoutReplacing(from, to);
    }

    void Replace(const fs::path& from, const fs::path& to) override {
        TPosixFile replacement(from, O_RDONLY);
        if (const auto old = StatusOf(to)) replacement.SetPermissions(old->st_mode);
        replacement.Flush();
        if (std::rename(from.c_str(), to.c_str()) != 0) throw EOSError(errno, "replace", to);
        FlushFolderOf(to);
    }
};

constinit TPosixFileSystem RealFileSystem;
constinit TFileSystem* FileSystemInUse = &RealFileSystem;

}  // namespace

TFileSystem& FileSystem() {
    return *FileSystemInUse;
}

TScopedFileSystem::TScopedFileSystem(TFileSystem& fileSystem) : FInUse(FileSystemInUse, &fileSystem) {}

std::optional<TFileIdentity> IdentityOf(const fs::path& path) {
    const auto status = StatusOf(path);
    return status ? std::optional(TFileIdentity{status->st_dev, status->st_ino}) : std::nullopt;
}

bool IsSameFile(const fs::path& a, const fs::path& b) {
    const auto identity = IdentityOf(a);
    return identity && identity == IdentityOf(b);
}

bool FileExists(const fs::path& path) {
    const auto status = StatusOf(path);
    return status && S_ISREG(status->st_mode);
}

}  // namespace platform
