#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// While a restructure runs, the old table is put aside under a name of its own until the new one is filled.

namespace kes {

/// What the table list says of a table that a restructure put aside.
enum class TKESSetAside : std::uint8_t {
    /// No restructure put the table aside, whatever its name.
    No,
    /// A restructure put it aside and has not finished, or its writer is gone.
    Unfinished,
    /// A restructure filled the new table whole but could not drop this one, which is to be dropped and never put back.
    Replaced,
};

/// What the table list says of a table that a restructure put aside.
struct TKESSetAsideNote {
    TKESSetAside State = TKESSetAside::No;
    /// The table that the restructure made in its place, while there is one.
    std::string NewTableName;
};

/// The longest name that NameForOldTable gives, which leaves the end of its entry in the table list for the note of
/// what became of it.
inline constexpr std::size_t MaxOldTableNameLength = 246;

/// The name under which a restructure puts the old table aside: "OLD_", the name, "_" and a new GUID. A name too long
/// to fit is cut.
std::string NameForOldTable(const std::string& tableName);
/// The name of the table that a table of such a name was put aside from, or nothing for any other name. A name that
/// was cut comes back cut.
std::optional<std::string> NameBeforeRestructure(std::string_view tableName);
/// Whether a table name that NameBeforeRestructure gives may be the start of a longer one.
bool MayHaveBeenCut(std::string_view nameBeforeRestructure);
/// Whether NameForOldTable could have given the name for that table; the case of a to z does not count.
bool IsNameForOldTable(std::string_view name, std::string_view tableName);

}  // namespace kes
