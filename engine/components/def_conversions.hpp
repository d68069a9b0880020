#pragma once

#include "engine/components/adv_defs.hpp"
#include "engine/foundation/schema/table_defs.hpp"
#include "platform/dataset/definitions.hpp"

// The structure of a table has three forms: the framework's, which data-aware code sees; the extended ("Adv") one, in
// which programs and DDL describe a table; and the engine's ("KES"), which is stored.

namespace kes {

/// Raises 30289 for a type that no column can have.
TKESAdvFieldDefs ConvertFieldDefsToAdvFieldDefs(const platform::TFieldDefs& fieldDefs);
platform::TFieldDefs ConvertAdvFieldDefsToFieldDefs(const TKESAdvFieldDefs& advFieldDefs);

/// A whole table: the columns, the indexes, the constraints of the primary and unique indexes and, unless they are to
/// be skipped, those of required and bounded columns.
TKESTableDefs ConvertAdvFieldDefsToKESFieldDefs(const TKESAdvFieldDefs& advFieldDefs, TKESIndexDefs indexDefs,
                                                bool skipFieldConstraints = false);
/// The visible columns of a table whose own columns are `fieldDefs`. Raises 30032 or 30031 for a constraint on a column
/// that is not among those, and 30039 for a foreign key.
TKESAdvFieldDefs ConvertKESFieldDefsToAdvFieldDefs(const TKESFieldDefs& visibleFieldDefs,
                                                   const TKESFieldDefs& fieldDefs,
                                                   const TKESConstraintDefs& constraintDefs);
/// An auto-increment column is never required, since the engine fills it in.
platform::TFieldDefs ConvertKESFieldDefsToFieldDefs(const TKESFieldDefs& fieldDefs,
                                                    const TKESConstraintDefs& constraintDefs);

TKESAdvIndexDefs ConvertIndexDefsToAdvIndexDefs(const platform::TIndexDefs& indexDefs);
/// Adds ixDescending and ixCaseInsensitive where they hold for every field.
platform::TIndexDefs ConvertAdvIndexDefsToIndexDefs(const TKESAdvIndexDefs& advIndexDefs);

/// ixDescending and ixCaseInsensitive count for every field when their list is empty. Raises 20048 for an empty name,
/// 20049 for no fields and 20050 for a field that is not among `fieldDefs`.
TKESIndexDef ConvertAdvIndexDefToKESIndexDef(const TKESAdvIndexDef& advIndexDef, const platform::TFieldDefs& fieldDefs);
TKESIndexDefs ConvertAdvIndexDefsToKESIndexDefs(const TKESAdvIndexDefs& advIndexDefs,
                                                const platform::TFieldDefs& fieldDefs);
TKESAdvIndexDef ConvertKESIndexDefToAdvIndexDef(const TKESIndexDef& indexDef);
/// Leaves out the temporary indexes of other sessions.
TKESAdvIndexDefs ConvertKESIndexDefsToAdvIndexDefs(const TKESIndexDefs& indexDefs, TSessionID sessionID);

}  // namespace kes
