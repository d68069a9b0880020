#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/schema/index_defs.hpp"
#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/values/variant.hpp"
#include "platform/base/stream.hpp"

namespace kes {

/// Files store the numbers. No table accepts a foreign key.
enum TKESConstraintType : std::uint8_t { ctPK, ctFK, ctUnique, ctNotNull, ctCheck };

struct TKESConstraintColumn {
    std::string ColumnName;
    TObjectID ColumnObjectID = 0;
};

/// A rule for the records of a table. Whoever defines one gives the names; the table fills in its own name, the object
/// ids, and a name for a not-null or check constraint that has none.
struct TKESConstraintDef : TKESMetaObjectDef {
    bool IsKey() const { return ConstraintType == ctPK || ConstraintType == ctUnique; }

    TKESConstraintType ConstraintType = ctNotNull;
    std::string TableSchemaName;
    TObjectID TableSchemaObjectID = 0;
    std::string TableName;
    TObjectID TableObjectID = 0;

    /// ctNotNull and ctCheck: the column.
    std::string ColumnName;
    TObjectID ColumnObjectID = 0;
    /// ctCheck: the lowest and the highest value allowed; NULL for no bound.
    TKESVariant MinValue{bftUnknown};
    TKESVariant MaxValue{bftUnknown};

    /// ctPK and ctUnique: the index that enforces the constraint, and its columns.
    std::string IndexName;
    TObjectID IndexObjectID = 0;
    std::vector<TKESConstraintColumn> Columns;
};

class TKESConstraintDefs : public TKESMetaObjectDefs<TKESConstraintDef> {
public:
    TKESConstraintDef& AddNotNull(std::string columnName);
    TKESConstraintDef& AddCheck(std::string columnName);

    /// Replaces the list. An unknown kind raises 30316, other damage the read code of the item at fault.
    void LoadFromStream(platform::TStream& stream);
    /// Raises when a not-null or check constraint has a table or column name of 255 characters, for which its form has
    /// no room.
    void CheckCanBeSaved() const;
    /// Checks that before anything is written.
    void SaveToStream(platform::TStream& stream) const;
};

/// Appends the constraint that belongs to a primary or unique index, named "C_PK" or "C_Unique" with "$" and the name
/// of each column, and returns it. Any other index gives null.
TKESConstraintDef* ConvertIndexDefToConstraintDef(const TKESIndexDef& indexDef, TKESConstraintDefs& constraintDefs);

}  // namespace kes
