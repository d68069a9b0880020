#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

/// $TMPDIR, else /tmp.
std::filesystem::path SystemTemporaryFolder();

/// A new, owner-only folder in the system's temporary folder, removed with all that is in it when the object goes.
class TTemporaryFolder {
public:
    explicit TTemporaryFolder(std::string_view prefix = "zorvan");
    TTemporaryFolder(const TTemporaryFolder&) = delete;
    TTemporaryFolder& operator=(const TTemporaryFolder&) = delete;
    ~TTemporaryFolder();

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

}  // namespace platform
