#pragma once

#include <optional>
#include <string>
#include <string_view>

// While a restructure runs, the old table is put aside under a name of its own until the new one is filled.

namespace kes {

/// The name under which a restructure puts the old table aside: "OLD_", the name, "_" and a new GUID. A name too long
/// to fit is cut.
std::string NameForOldTable(const std::string& tableName);
/// The name of the table that a table of such a name was put aside from, or nothing for any other name. A name that
/// was cut comes back cut.
std::optional<std::string> NameBeforeRestructure(std::string_view tableName);
/// Whether a table name that NameBeforeRestructure gives may be the start of a longer one.
bool MayHaveBeenCut(std::string_view nameBeforeRestructure);

}  // namespace kes
