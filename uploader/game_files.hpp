#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "suite/hand_off.hpp"

namespace zorvan {

/// The names of the files that lie directly in `folder`, sorted. Raises when the folder cannot be read.
std::vector<std::string> ListFiles(const std::filesystem::path& folder);

/// Finds among the `names` in `folder` the game, which is the first .swf file, and for each preview the picture that is
/// nearest to its size.
TUploadedFiles IdentifyFiles(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace zorvan
