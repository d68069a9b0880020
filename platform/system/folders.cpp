#include "platform/system/folders.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/system/os_error.hpp"

namespace platform {
namespace {

std::optional<std::filesystem::path> FolderFromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return std::nullopt;
    return std::filesystem::absolute(value);
}

}  // namespace

std::filesystem::path HomeFolder() {
    if (auto folder = FolderFromEnvironment("HOME")) return *folder;
    const passwd* user = getpwuid(getuid());
    if (!user) throw EException("The user has no home folder");
    return user->pw_dir;
}

std::filesystem::path CommonDataFolder() {
    if (auto folder = FolderFromEnvironment("ZORVAN_COMMON_DATA")) return *folder;
    if (auto folder = FolderFromEnvironment("XDG_DATA_HOME")) return *folder;
    return HomeFolder() / ".local/share";
}

std::filesystem::path ConfigFolder() {
    if (auto folder = FolderFromEnvironment("XDG_CONFIG_HOME")) return *folder;
    return HomeFolder() / ".config";
}

std::filesystem::path ProgramPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

std::vector<std::filesystem::path> SearchRoots() {
    return {CommonDataFolder(), HomeFolder(), "/media", "/mnt"};
}

void CreateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw EOSError(error.value(), "create", folder);
}

}  // namespace platform
