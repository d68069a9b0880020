#pragma once

#include <string>

#include "platform/dataset/data_set.hpp"

namespace zorvan {

/// Lays out what the uploader and the generator need for the active game: a copy of its archive, the unpacked files (in
/// place of any left by an earlier try) and, last, upload.dat. `webFolder` is the games' folder on the web site.
void PrepareUpload(const platform::TDataSet& games, const platform::TDataSet& ftpAccess, const std::string& webFolder);

}  // namespace zorvan
