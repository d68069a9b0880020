#pragma once

#include <filesystem>
#include <vector>

namespace platform {

std::filesystem::path HomeFolder();

/// Where programs keep their data: $ZORVAN_COMMON_DATA, else $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path CommonDataFolder();

/// Where programs keep the user's settings: $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigFolder();

/// The running executable.
std::filesystem::path ProgramPath();

/// Where a search of the whole computer looks, in order: the data folder, the home folder, /media and /mnt.
std::vector<std::filesystem::path> SearchRoots();

/// Creates the folder and its missing parents, or raises EOSError. A folder that exists is no error.
void CreateFolders(const std::filesystem::path& folder);

}  // namespace platform
