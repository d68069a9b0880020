#pragma once

#include <optional>
#include <string_view>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/schema/table_defs.hpp"
#include "engine/foundation/session_id.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

class TKESTableData;

/// Binds a constraint's names to the object ids of the table's fields and indexes. Raises 30325 or 30326 for an unknown
/// index and 30331, 30332 or 30027 for an unknown field.
void LinkObjectId(TKESConstraintDef& constraint, const TKESFieldDefs& fieldDefs, const TKESIndexDefs& indexDefs);
/// Names the not-null and check constraints that have no name; a key without one raises 30038.
void FillConstraintAutoNames(TKESConstraintDefs& constraintDefs);

/// A table's constraints, and the test of a record against them.
class TKESBaseConstraintManager {
public:
    TKESBaseConstraintManager(TKESTableData& tableData, TKESConstraintDefs constraintDefs)
        : LTableData(tableData), FConstraintDefs(std::move(constraintDefs)) {}

    const TKESConstraintDefs& ConstraintDefs() const { return FConstraintDefs; }
    /// Goes back to earlier definitions after a change of them has failed.
    void SetConstraintDefs(TKESConstraintDefs constraintDefs) { FConstraintDefs = std::move(constraintDefs); }
    void RenameField(std::string_view fieldName, std::string_view newFieldName);

    /// Adds the constraint of a primary or unique index that has just been built. Raises that constraint's error when
    /// the stored records break it.
    void AddConstraintFromIndex(TSessionID sessionID, const TKESIndexDef& indexDef);
    void DeleteConstraintForIndexID(TObjectID indexID);

    /// The error for the first constraint that `newRecord` breaks, if any. `oldRecord` is empty for an insert.
    std::optional<EKESException> CheckConstraints(TSessionID sessionID, platform::TBytes newRecord,
                                                  platform::TBytes oldRecord);

private:
    const TKESFieldDef& FieldByObjectId(TObjectID id, int errorCode) const;
    bool KeyHasValue(const TKESConstraintDef& constraint, platform::TBytes record) const;
    EKESException NullKeyError(const TKESConstraintDef& constraint) const;
    std::optional<EKESException> CheckKey(TSessionID sessionID, const TKESConstraintDef& constraint,
                                          platform::TBytes newRecord, platform::TBytes oldRecord);
    std::optional<EKESException> CheckNotNull(const TKESConstraintDef& constraint, platform::TBytes record) const;
    std::optional<EKESException> CheckBounds(const TKESConstraintDef& constraint, platform::TBytes record) const;

    TKESTableData& LTableData;
    TKESConstraintDefs FConstraintDefs;
};

}  // namespace kes
