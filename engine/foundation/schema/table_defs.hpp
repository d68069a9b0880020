#pragma once

#include "engine/foundation/schema/constraint_defs.hpp"
#include "engine/foundation/schema/field_defs.hpp"
#include "engine/foundation/schema/index_defs.hpp"

namespace kes {

/// Everything that describes a table. A primary or unique index is enforced only when ConstraintDefs holds its
/// constraint: see ConvertIndexDefToConstraintDef.
struct TKESTableDefs {
    TKESFieldDefs FieldDefs;
    TKESIndexDefs IndexDefs;
    TKESConstraintDefs ConstraintDefs;
};

}  // namespace kes
