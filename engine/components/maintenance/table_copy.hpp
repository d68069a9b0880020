#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/components/table.hpp"

// Steps that the copy of a table shares with the restructure and the rebuilds.

namespace kes {

/// Makes `newTable` name the table `tableName` in the database of `table`.
void PlaceBeside(const TKESTable& table, TKESTable& newTable, const std::string& tableName);

/// Creates `copy` with the columns, and perhaps the lasting indexes, of the open `table`. Raises 30450, which names the
/// database `destName`.
void CreateEmptyCopy(TKESTable& table, TKESTable& copy, bool withIndexes, const std::string& destName);

/// The name under which a restructure puts the old table aside until the new one is filled: "OLD_", the name, "_" and
/// a new GUID.
std::string NameForOldTable(const std::string& tableName);
/// The name of the table that a table of such a name was put aside from, or nothing for any other name.
std::optional<std::string> NameBeforeRestructure(std::string_view tableName);

/// Runs `action`. When that raises, adds `entryFormat` with the message to `log` and returns false.
bool Attempt(const std::function<void()>& action, std::string& log, std::string_view entryFormat);

}  // namespace kes
