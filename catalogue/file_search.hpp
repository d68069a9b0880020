#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace zorvan {

/// The first file of that name below the first of the `roots` that has one; a folder's own files come before those of
/// its subfolders. Links are not followed, and a folder that cannot be read is passed over. `onFolder` is told of each
/// folder before it is searched, and ends the search by returning false.
std::optional<std::filesystem::path> SearchFile(const std::vector<std::filesystem::path>& roots,
                                                const std::filesystem::path& fileName,
                                                const std::function<bool(const std::filesystem::path&)>& onFolder);

}  // namespace zorvan
