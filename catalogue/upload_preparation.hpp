#pragma once

#include <string>

#include "platform/dataset/data_set.hpp"
#include "suite/hand_off.hpp"

namespace zorvan {

/// A publication that the catalogue has laid out. Keep it until the uploader has been started.
struct TPreparedUpload {
    TPublicationLock Lock;
    std::string Publication;
};

/// Lays out what the uploader and the generator need for the active game: a copy of its archive, the unpacked files (in
/// place of any left by an earlier try) and, last, upload.dat, for a new publication. `webFolder` is the games' folder
/// on the web site. While another publication runs, it raises and changes nothing.
TPreparedUpload PrepareUpload(const platform::TDataSet& games, const platform::TDataSet& ftpAccess,
                              const std::string& webFolder);

}  // namespace zorvan
