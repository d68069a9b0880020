#pragma once

#include <filesystem>
#include <functional>

namespace zorvan {

struct TGamesDatabaseCheck {
    /// The program's engine runs already. Otherwise the call starts one, and none may be running.
    bool EngineRuns = false;
    /// The file is a copy that nobody else has open: after the check, what a kill can leave in a file is given back in
    /// it (see kes::ReclaimUnownedPages), so that the allocator takes every free page.
    bool GiveBackLeftovers = false;
};

/// Raises, with the reason in one Czech sentence, unless `file` holds a whole games database under our password:
/// - it is encrypted, and opens under our password read-only and without a question to the user;
/// - the engine's check of a database file finds it whole; pages in use that no object owns, which a killed writer
///   leaves, are no fault;
/// - the six tables of the installation are there, and every table has the columns and indexes of the one that
///   "Vytvořit" makes;
/// - every table opens, passes the check of its list of record pages, and reads to its end, BLOB values and all, in
///   the order of each of its indexes.
/// Writes nothing unless asked to give back what a kill has left. Calls `onRecord` at every record.
///
/// The catalogue owns the games database and the engine, so the check is defined with it, in the library
/// games_database_check; a program without the engine links that library to call it.
void CheckGamesDatabase(const std::filesystem::path& file, const std::function<void()>& onRecord,
                        TGamesDatabaseCheck how = {});

}  // namespace zorvan
