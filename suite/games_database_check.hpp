#pragma once

#include <filesystem>
#include <functional>

namespace zorvan {

/// Raises, with the reason, unless `file` holds a whole games database under our password:
/// - it is encrypted, and opens under our password read-only and without a question to the user; a file that is not
///   encrypted is refused as one under another password;
/// - the engine's check of a database file finds it whole, with no page in use that no object owns;
/// - the six tables of the installation are there, and every table has the columns and indexes of the one that
///   "Vytvořit" makes;
/// - every table opens, passes the check of its list of record pages, and reads to its end, BLOB values and all, in
///   the order of each of its indexes.
/// Writes nothing. Calls `onRecord` at every record. It starts the engine for the call, so none may be running.
///
/// The catalogue owns the games database and the engine, so the check is defined with it, in the library
/// games_database_check; a program without the engine links that library to call it.
void CheckGamesDatabase(const std::filesystem::path& file, const std::function<void()>& onRecord);

}  // namespace zorvan
