#pragma once

#include <filesystem>

#include "platform/system/file.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/support/fake_clock.hpp"

namespace test {

/// While it lives the process works in a temporary folder, and no wait takes any time. It is the file system too, and
/// refuses with EACCES every name that does not lie directly in that folder.
class TSandbox final : public platform::TFileSystem {
public:
    TSandbox() { std::filesystem::current_path(FFolder.Path()); }
    ~TSandbox() override;

    std::unique_ptr<platform::TFile> Open(const std::filesystem::path& path, platform::TFileAccess access,
                                          platform::TFileShare share) override;
    std::unique_ptr<platform::TFile> Create(const std::filesystem::path& path) override;
    std::unique_ptr<platform::TFile> CreateTemporary(std::string_view prefix) override;
    void Delete(const std::filesystem::path& path) override;
    void Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void Replace(const std::filesystem::path& from, const std::filesystem::path& to) override;

private:
    const std::filesystem::path FOldFolder = std::filesystem::current_path();
    const platform::TTemporaryFolder FFolder{"kes-fuzz"};
    TFakeClock FClock;
    platform::TFileSystem& LReal = platform::FileSystem();
    platform::TScopedFileSystem FInUse{*this};
};

}  // namespace test
