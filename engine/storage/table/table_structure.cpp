#include "engine/storage/table/table_structure.hpp"

#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/storage/table/table_access.hpp"
#include "platform/base/scope.hpp"

namespace kes {

namespace {

constexpr TKESLockWait ExclusiveLockWait{.TryCount = 50, .Delay = 100};

int NoFieldsErrorCode(TKESDatabaseKind kind) {
    if (kind == TKESDatabaseKind::Disk) return 20128;
    return kind == TKESDatabaseKind::Memory ? 10025 : 10132;
}

void Shorten(std::string& name) {
    name = ShortName(name);
}

void ShortenNames(TKESIndexDef& indexDef) {
    CheckNameCanBeStored(indexDef.Name, "Index");
    Shorten(indexDef.Name);
    for (TKESIndexColumn& column : indexDef.Columns) Shorten(column.FieldName);
}

void ShortenNames(TKESConstraintDef& constraint) {
    Shorten(constraint.Name);
    Shorten(constraint.ColumnName);
    Shorten(constraint.IndexName);
    for (TKESConstraintColumn& column : constraint.Columns) Shorten(column.ColumnName);
}

template <class TDefs>
void CheckNamesDiffer(const TDefs& defs) {
    for (int position = 0; position < defs.Count(); ++position) {
        const std::string& name = defs[position].Name;
        if (defs.GetDefNumberByName(name) != position) throw EKESException(10424, "Duplicate field name %s", name);
    }
}

void CheckFieldDefs(TKESFieldDefs& fieldDefs, TKESDatabaseKind kind) {
    if (fieldDefs.IsEmpty())
        throw EKESException(NoFieldsErrorCode(kind), "Error creating table - no fields were specified");
    for (TKESFieldDef& field : fieldDefs) {
        CheckNameCanBeStored(field.Name, "Field");
        Shorten(field.Name);
        field.SetFieldDefDataType(field.AdvancedFieldType, field.FieldSize);
        if (field.IsBLOB() && field.BLOBBlockSize <= 0) {
            throw EKESException(10421, "BLOB block size should be > 0 for field %s", field.Name);
        }
    }
    CheckNamesDiffer(fieldDefs);
    fieldDefs.RecalcFieldOffsets();
}

/// Runs a change of the stored definitions and saves them. On failure the old ones are back.
template <class TChange>
void ChangeDefs(TKESTableData& table, TSessionID sessionID, bool deferred, TChange change) {
    TKESIndexDefs oldIndexDefs = table.IndexManager().IndexDefs();
    TKESConstraintDefs oldConstraintDefs = table.ConstraintManager().ConstraintDefs();
    const platform::TScopeFail restore([&] {
        table.IndexManager().SetIndexDefs(std::move(oldIndexDefs));
        table.ConstraintManager().SetConstraintDefs(std::move(oldConstraintDefs));
        // Pages that are changed in place do not come back with the definitions.
        if (table.Kind() != TKESDatabaseKind::Disk) table.IndexManager().DiscardAllIndexes();
    });
    PerformChange(table, sessionID, deferred, [&] {
        change();
        table.SaveMetadata(sessionID);
    });
}

/// Other sessions read the definitions only when they open the table, so none may have it open.
template <class TChange>
void ChangeIndexes(TKESTableData& table, const TKESBaseSession& session, TChange change) {
    const TSessionID sessionID = session.SessionID();
    if (!table.LockTable(sessionID, ltX, ExclusiveLockWait)) {
        throw EKESException(20228, "Cannot access table '%s' in exclusive mode. Table is open by another user",
                            table.TableName());
    }
    const auto changeUnderLock = [&] {
        const TKESChangeScope changing(table, sessionID);
        ChangeDefs(table, sessionID, session.InTransaction(), change);
    };
    RunAndRelease(changeUnderLock, [&] { table.UnlockTable(sessionID, ltX, false); });
}

}  // namespace

TKESTableDefs CheckTableDefs(TKESTableDefs defs, const std::string& tableName, TKESDatabaseKind kind) {
    CheckFieldDefs(defs.FieldDefs, kind);
    for (TKESIndexDef& indexDef : defs.IndexDefs) ShortenNames(indexDef);
    CheckNamesDiffer(defs.IndexDefs);

    for (TKESConstraintDef& constraint : defs.ConstraintDefs) {
        if (constraint.ConstraintType == ctFK || constraint.ConstraintType > ctCheck) {
            throw EKESException(kind == TKESDatabaseKind::Temporary ? 30058 : 30040, "Not implemented yet");
        }
        ShortenNames(constraint);
        constraint.TableName = ShortName(tableName);
        LinkObjectId(constraint, defs.FieldDefs, defs.IndexDefs);
    }
    FillConstraintAutoNames(defs.ConstraintDefs);
    if (kind == TKESDatabaseKind::Disk) defs.ConstraintDefs.CheckCanBeSaved();
    return defs;
}

void AddIndex(TKESTableData& table, const TKESCursor& cursor, TKESIndexDef indexDef) {
    const TSessionID sessionID = cursor.Session().SessionID();
    TKESBaseIndexManager& indexes = table.IndexManager();
    ShortenNames(indexDef);
    if (indexes.IndexDefs().GetDefByName(indexDef.Name)) {
        throw EKESException(20022, "Cannot create index '%s'. Index already exists", indexDef.Name);
    }
    if (indexDef.Temporary) {
        const TKESReadScope reading(table, sessionID, 20214);
        indexes.CreateIndex(sessionID, std::move(indexDef));
        return;
    }
    ChangeIndexes(table, cursor.Session(), [&] {
        indexDef.ObjectID = indexes.CreateIndex(sessionID, indexDef);
        if (!cursor.Options().Temporary) table.ConstraintManager().AddConstraintFromIndex(sessionID, indexDef);
    });
}

void DeleteIndexes(TKESTableData& table, const TKESCursor& cursor, const std::vector<TObjectID>& indexIDs) {
    const auto drop = [&] {
        for (const TObjectID indexID : indexIDs) {
            table.ConstraintManager().DeleteConstraintForIndexID(indexID);
            table.IndexManager().DropIndex(cursor.Session().SessionID(), indexID);
        }
    };
    const auto isTemporary = [&](TObjectID id) {
        return table.IndexManager().IndexDefs().GetDefByObjectId(id)->Temporary;
    };
    if (std::all_of(indexIDs.begin(), indexIDs.end(), isTemporary)) {
        drop();
    } else {
        ChangeIndexes(table, cursor.Session(), drop);
    }

    for (TKESCursor* user : table.CursorList()) {
        if (std::find(indexIDs.begin(), indexIDs.end(), user->IndexID()) != indexIDs.end()) user->SetIndexName({});
    }
}

void RenameField(TKESTableData& table, std::string_view fieldName, std::string_view newFieldName) {
    TKESBaseFieldManager& fields = table.FieldManager();
    const int fieldNo = fields.FieldDefs().GetDefNumberByName(fieldName);
    if (fieldNo < 0) throw EKESException(30343, "Field '%s' not found", fieldName);
    const std::string oldName = fields.FieldDefs()[fieldNo].Name;
    CheckNameCanBeStored(newFieldName, "Field");
    const std::string newName = ShortName(newFieldName);
    if (fields.FieldDefs().GetDefByName(newName)) {
        throw EKESException(30344, "Cannot rename field '%s'. Field '%s' already exists", fieldName, newFieldName);
    }

    const platform::TScopeFail restore([&] { fields.RenameField(fieldNo, oldName); });
    ChangeDefs(table, SystemSessionID, false, [&] {
        fields.RenameField(fieldNo, newName);
        table.IndexManager().RenameField(oldName, newName);
        table.ConstraintManager().RenameField(oldName, newName);
    });
}

}  // namespace kes
