#pragma once

#include <cerrno>
#include <functional>
#include <limits>

#include "platform/system/file.hpp"

namespace test {

enum class TFileOperation : std::uint8_t {
    Open,
    Create,
    Read,
    Write,
    Grow,
    Shrink,
    Measure,
    Flush,
    Delete,
    Rename,
    Replace
};

/// The file system while it lives: the real one, with a hook before every operation. It must outlive the files that
/// are opened through it. A write of several buffers counts as one write for each, since it can break off between any
/// two of them.
class TFaultyFileSystem final : public platform::TFileSystem {
public:
    /// For FailInARow: every one from the first on.
    static constexpr int ForGood = std::numeric_limits<int>::max();

    /// Makes the `n`-th `operation` from now on (counted from 1) fail, and with `forGood` all that follow it too.
    void Fail(TFileOperation operation, int n, bool forGood = false, int errorCode = ENOSPC) {
        FailInARow(operation, n, forGood ? ForGood : 1, errorCode);
    }
    /// Makes `count` of `operation` in a row fail, from the `n`-th from now on (counted from 1).
    void FailInARow(TFileOperation operation, int n, int count, int errorCode = ENOSPC);
    void Heal() { BeforeOperation = nullptr; }
    /// Whether the fault of the last Fail has struck.
    bool HasFailed() const { return FHasFailed; }

    std::unique_ptr<platform::TFile> Open(const std::filesystem::path& path, platform::TFileAccess access,
                                          platform::TFileShare share) override;
    std::unique_ptr<platform::TFile> Create(const std::filesystem::path& path) override;
    std::unique_ptr<platform::TFile> CreateTemporary(std::string_view prefix) override;
    void Delete(const std::filesystem::path& path) override;
    void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void Replace(const std::filesystem::path& from, const std::filesystem::path& to) override;

    /// May raise, or end the process, to keep the operation from happening. A temporary file's path is its prefix.
    std::function<void(TFileOperation, const std::filesystem::path&)> BeforeOperation;

private:
    class TWatchedFile;

    void Announce(TFileOperation operation, const std::filesystem::path& path) const;

    platform::TFileSystem& LReal = platform::FileSystem();
    bool FHasFailed = false;
    platform::TScopedFileSystem FInUse{*this};
};

}  // namespace test
