#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zorvan {

/// Replaces the games database that gmdbs.dat names with the one in a backup. It raises and changes nothing when a
/// setting is missing, when the database is still open elsewhere after a few seconds, and when the archive is not a
/// backup of the catalogue: one under our password whose "gmdbs.ner" CheckGamesDatabase finds a whole games database.
/// Such a refusal says so in Czech, then gives the reason. First it removes what a killed backup or restore left
/// behind. `onProgress` is called many times a second, also during that wait and while the copy is checked. It starts
/// the engine for the check, so none may be running.
void RestoreDatabase(const std::filesystem::path& backup,
                     const std::function<void(std::int64_t done, std::int64_t total)>& onProgress);

}  // namespace zorvan
