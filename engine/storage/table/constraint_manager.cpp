#include "engine/storage/table/constraint_manager.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/record_buffer.hpp"
#include "engine/storage/table/table_data.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"
#include "platform/system/random.hpp"

namespace kes {

using platform::TBytes;

namespace {

TObjectID FieldIDByName(const TKESFieldDefs& fieldDefs, const std::string& name, int errorCode) {
    const TKESFieldDef* field = fieldDefs.GetDefByName(name);
    if (!field) throw EKESException(errorCode, "Field '%s' not found", name);
    return field->ObjectID;
}

EKESException NullError(int errorCode, const TKESConstraintDef& constraint, const std::string& fieldNames) {
    return {errorCode, "Constraint '%s' violated. Value in field '%s' cannot be null", constraint.Name, fieldNames};
}

EKESException DuplicateError(const TKESConstraintDef& constraint) {
    if (constraint.ConstraintType == ctPK) {
        return {30319, "Primary Key constraint '%s' violated. Duplicate found.", constraint.Name};
    }
    return {30320, "Constraint unique '%s' violated. Duplicate found.", constraint.Name};
}

}  // namespace

void LinkObjectId(TKESConstraintDef& constraint, const TKESFieldDefs& fieldDefs, const TKESIndexDefs& indexDefs) {
    if (!constraint.IsKey()) {
        constraint.ColumnObjectID = FieldIDByName(fieldDefs, constraint.ColumnName, 30027);
        return;
    }
    const bool isPrimary = constraint.ConstraintType == ctPK;
    const TKESIndexDef* indexDef = indexDefs.GetDefByName(constraint.IndexName);
    if (!indexDef) throw EKESException(isPrimary ? 30325 : 30326, "Index '%s' not found", constraint.IndexName);
    constraint.IndexObjectID = indexDef->ObjectID;
    for (TKESConstraintColumn& column : constraint.Columns) {
        column.ColumnObjectID = FieldIDByName(fieldDefs, column.ColumnName, isPrimary ? 30331 : 30332);
    }
}

void FillConstraintAutoNames(TKESConstraintDefs& constraintDefs) {
    for (TKESConstraintDef& constraint : constraintDefs) {
        if (!constraint.Name.empty()) continue;
        if (constraint.IsKey()) throw EKESException(30038, "Not implemented yet");
        const std::string base = std::string(constraint.ConstraintType == ctNotNull ? "$C_NotNull$" : "$C_Check$") +
                                 constraint.TableName + "$" + constraint.ColumnName;
        std::string name = base;
        while (constraintDefs.GetDefByName(name)) name = base + std::to_string(platform::Random(65535));
        constraint.Name = ShortName(name);
    }
}

void TKESBaseConstraintManager::RenameField(std::string_view fieldName, std::string_view newFieldName) {
    const auto rename = [&](std::string& name) {
        if (platform::SameText(name, fieldName)) name = newFieldName;
    };
    for (TKESConstraintDef& constraint : FConstraintDefs) {
        rename(constraint.ColumnName);
        for (TKESConstraintColumn& column : constraint.Columns) rename(column.ColumnName);
    }
}

void TKESBaseConstraintManager::AddConstraintFromIndex(TSessionID sessionID, const TKESIndexDef& indexDef) {
    TKESConstraintDef* constraint = ConvertIndexDefToConstraintDef(indexDef, FConstraintDefs);
    if (!constraint) return;
    constraint->ObjectID = LTableData.DatabaseData().GetNewObjectId();
    LinkObjectId(*constraint, LTableData.FieldManager().FieldDefs(), LTableData.IndexManager().IndexDefs());

    const auto violation = LTableData.IndexManager().OpenIndex(sessionID, indexDef.ObjectID).FindViolation(sessionID);
    if (violation == TKESIndexViolation::NullPrimaryKey) throw NullKeyError(*constraint);
    if (violation == TKESIndexViolation::DuplicateKey) throw DuplicateError(*constraint);
}

void TKESBaseConstraintManager::DeleteConstraintForIndexID(TObjectID indexID) {
    for (int position = FConstraintDefs.Count() - 1; position >= 0; --position) {
        const TKESConstraintDef& constraint = FConstraintDefs[position];
        if (constraint.IsKey() && constraint.IndexObjectID == indexID) FConstraintDefs.Delete(position);
    }
}

std::optional<EKESException> TKESBaseConstraintManager::CheckConstraints(TSessionID sessionID, TBytes newRecord,
                                                                         TBytes oldRecord) {
    for (const TKESConstraintDef& constraint : FConstraintDefs) {
        auto violation = constraint.IsKey()                     ? CheckKey(sessionID, constraint, newRecord, oldRecord)
                         : constraint.ConstraintType == ctCheck ? CheckBounds(constraint, newRecord)
                                                                : CheckNotNull(constraint, newRecord);
        if (violation) return violation;
    }
    return std::nullopt;
}

const TKESFieldDef& TKESBaseConstraintManager::FieldByObjectId(TObjectID id, int errorCode) const {
    const TKESFieldDef* field = LTableData.FieldManager().FieldDefs().GetDefByObjectId(id);
    if (!field) throw EKESException(errorCode, "Field #%d not found", id);
    return *field;
}

bool TKESBaseConstraintManager::KeyHasValue(const TKESConstraintDef& constraint, TBytes record) const {
    return std::any_of(constraint.Columns.begin(), constraint.Columns.end(), [&](const TKESConstraintColumn& column) {
        return !IsFieldNull(FieldByObjectId(column.ColumnObjectID, 30329), record);
    });
}

EKESException TKESBaseConstraintManager::NullKeyError(const TKESConstraintDef& constraint) const {
    std::vector<std::string> names;
    for (const TKESConstraintColumn& column : constraint.Columns) {
        names.push_back(FieldByObjectId(column.ColumnObjectID, 30329).Name);
    }
    return NullError(30330, constraint, platform::Join(names, ","));
}

std::optional<EKESException> TKESBaseConstraintManager::CheckKey(TSessionID sessionID,
                                                                 const TKESConstraintDef& constraint, TBytes newRecord,
                                                                 TBytes oldRecord) {
    if (constraint.ConstraintType == ctPK && !KeyHasValue(constraint, newRecord)) return NullKeyError(constraint);
    if (LTableData.RecordManager().RecordCount() == 0) return std::nullopt;

    const TKESBTreeRecordIndex& index = LTableData.IndexManager().OpenIndex(sessionID, constraint.IndexObjectID);
    const bool isFree = oldRecord.empty() ? index.CanInsertRecord(sessionID, newRecord)
                                          : index.CanUpdateRecord(sessionID, oldRecord, newRecord);
    if (isFree) return std::nullopt;
    return DuplicateError(constraint);
}

std::optional<EKESException> TKESBaseConstraintManager::CheckNotNull(const TKESConstraintDef& constraint,
                                                                     TBytes record) const {
    const TKESFieldDef& field = FieldByObjectId(constraint.ColumnObjectID, 30024);
    if (!IsFieldNull(field, record)) return std::nullopt;
    return NullError(30026, constraint, field.Name);
}

std::optional<EKESException> TKESBaseConstraintManager::CheckBounds(const TKESConstraintDef& constraint,
                                                                    TBytes record) const {
    const TKESFieldDef& field = FieldByObjectId(constraint.ColumnObjectID, 30028);
    if (IsFieldNull(field, record)) return std::nullopt;

    const TKESValueView value{field.BaseFieldType, field.DataIn(record)};
    if (CompareValues(constraint.MinValue.View(), value) == cmprGreater) {
        return EKESException(30029, "Constraint '%s' violated. Value in field '%s' cannot be lower than '%s'",
                             constraint.Name, field.Name, constraint.MinValue.AsString());
    }
    if (CompareValues(constraint.MaxValue.View(), value) == cmprLower) {
        return EKESException(30030, "Constraint '%s' violated. Value in field '%s' cannot be greater than '%s'",
                             constraint.Name, field.Name, constraint.MaxValue.AsString());
    }
    return std::nullopt;
}

}  // namespace kes
