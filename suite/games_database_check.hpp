#pragma once

#include <filesystem>
#include <functional>

namespace zorvan {

/// Raises, with the engine's reason, unless `file` holds a sound database under our password: it opens read-only and
/// without a question to the user, and every table in its list opens, passes the check of its list of record pages,
/// and reads to its end, BLOB values and all, in the order of each of its indexes. Writes nothing. Calls `onRecord` at
/// every record. It starts the engine for the call, so none may be running.
///
/// The catalogue owns the games database and the engine, so the check is defined with it, in the library
/// games_database_check; a program without the engine links that library to call it.
void CheckGamesDatabase(const std::filesystem::path& file, const std::function<void()>& onRecord);

}  // namespace zorvan
