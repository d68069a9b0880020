#pragma once

#include <cerrno>
#include <functional>
#include <limits>
#include <optional>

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
    /// Makes the `n`-th write from now on (counted from 1) to the file at `path` that spans a multiple of `alignment`
    /// of the file's offsets put out only its bytes up to the first such multiple, as a kill in the middle of it can
    /// leave it with blocks of that size, and then calls `stop`, which is to end the process or raise. The writes of
    /// the buffers of one call count one by one.
    void Tear(const std::filesystem::path& path, int n, std::int64_t alignment, std::function<void()> stop);
    void Heal() {
        BeforeOperation = nullptr;
        FTear.reset();
    }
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

    struct TTear {
        std::filesystem::path Path;
        int WritesLeft = 0;
        std::int64_t Alignment = 0;
        std::function<void()> Stop;
    };

    void Announce(TFileOperation operation, const std::filesystem::path& path) const;
    /// How much of the buffer is to be written before the process stops.
    std::size_t TornLength(const std::filesystem::path& path, std::int64_t offset, std::size_t size) const;
    void StopAfterTear() const;

    platform::TFileSystem& LReal = platform::FileSystem();
    bool FHasFailed = false;
    mutable std::optional<TTear> FTear;
    platform::TScopedFileSystem FInUse{*this};
};

}  // namespace test
