#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

namespace zorvan {

/// Replaces the games database that gmdbs.dat names with the one in a backup. It raises and changes nothing when a
/// setting is missing, when the database is still open elsewhere after a few seconds, and when the archive is not a
/// whole backup of the catalogue: one whose "gmdbs.ner" is enciphered under our password, fits the free space of the
/// database's disk, and is a games database that CheckGamesDatabase finds whole. Such a refusal says in Czech that the
/// backup cannot be restored and the database is as it was, then gives the reason in Czech. What a kill left in the
/// file is given back in the copy before it takes the database's place. First it removes what a killed backup or
/// restore left behind. `onProgress` is called many times a second, also during that wait and while the copy is
/// checked. It starts the engine for the check, so none may be running.
void RestoreDatabase(const std::filesystem::path& backup,
                     const std::function<void(std::int64_t done, std::int64_t total)>& onProgress);

}  // namespace zorvan
