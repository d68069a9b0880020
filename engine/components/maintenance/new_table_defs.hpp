#pragma once

#include <string>

#include "engine/components/adv_defs.hpp"

// Brings the definitions of a table that is about to be created into the form in which they are stored.

namespace kes {

/// Converts each column's default and bounds to its type, and drops the size of a type that takes none. A default that
/// is an expression, or that of a BLOB column, stays text; an expression whose value does not convert raises as the
/// conversion does.
void NormalizeFieldDefsForCreate(TKESAdvFieldDefs& fieldDefs);

/// Raises 30499 for a column without a name, 30453 for a missing size and 20257 for a bad compression mode.
void ValidateFieldDefsForCreate(const TKESAdvFieldDefs& fieldDefs, const std::string& tableName);

/// Gives the default indexed size to every index column that has none, or whose type takes none.
void NormalizeIndexColumnSizes(TKESAdvIndexDefs& indexDefs, const TKESAdvFieldDefs& fieldDefs);

}  // namespace kes
