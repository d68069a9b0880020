#include "engine/components/cursor_scopes.hpp"
#include "engine/components/def_conversions.hpp"
#include "engine/components/maintenance/new_table_defs.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/storage/local/local_cursor.hpp"

// Creating, dropping and renaming a table, its columns and its indexes.

namespace kes {
namespace {

/// A rollback could not undo a change of structure.
void CheckNotInTransaction(const TKESCursor& cursor, int errorCode, std::string_view operation) {
    if (cursor.Session().InTransaction()) {
        throw EKESException(errorCode, "Cannot perform '%s' operation on a database in transaction", operation);
    }
}

/// Another user who had the table open would go on working with the indexes that it had then.
template <class TAction>
void WithTableToItself(TKESCursor& cursor, TAction action) {
    const TKESTableLockScope lock(cursor, ltX, {.TryCount = 50, .Delay = 100});
    if (!lock.IsHeld()) {
        throw EKESException(20228, "Cannot access table '%s' in exclusive mode. Table is open by another user",
                            cursor.TableName());
    }
    action();
}

/// Fills the extended definitions from the plain ones where they are empty, and else the other way round.
void CompleteDefinitions(TKESTable& table) {
    for (const platform::TField* field : table.Fields()) {
        if (field->FieldKind() == platform::fkData && !table.FieldDefs().Find(field->FieldName())) {
            table.FieldDefs().Add(field->Definition());
        }
    }
    TKESAdvFieldDefs columns =
        table.AdvFieldDefs().IsEmpty() ? ConvertFieldDefsToAdvFieldDefs(table.FieldDefs()) : table.AdvFieldDefs();
    NormalizeFieldDefsForCreate(columns);
    ValidateFieldDefsForCreate(columns, table.TableName());
    TKESAdvIndexDefs indexes =
        table.AdvIndexDefs().IsEmpty() ? ConvertIndexDefsToAdvIndexDefs(table.IndexDefs()) : table.AdvIndexDefs();
    NormalizeIndexColumnSizes(indexes, columns);

    table.FieldDefs() = ConvertAdvFieldDefsToFieldDefs(columns);
    table.AdvFieldDefs() = std::move(columns);
    table.IndexDefs() = ConvertAdvIndexDefsToIndexDefs(indexes);
    table.AdvIndexDefs() = std::move(indexes);
}

}  // namespace

std::unique_ptr<TKESCursor> TKESTable::CreateExclusiveCursor(const TKESDatabaseUse& use) const {
    TKESCursorOptions options = CursorOptions(use.Database());
    options.ReadOnly = false;
    options.Exclusive = true;
    return std::make_unique<TKESLocalCursor>(use.EngineSession(), FTableName, options);
}

void TKESTable::CreateTable() {
    Guarded([&] {
        CheckInactive();
        ValidateTableName();
        const auto use = AttachDatabase();
        CompleteDefinitions(*this);
        const TKESTableDefs defs = ConvertAdvFieldDefsToKESFieldDefs(
            AdvFieldDefs(), ConvertAdvIndexDefsToKESIndexDefs(AdvIndexDefs(), FieldDefs()), FTemporary);
        const auto cursor = CreateExclusiveCursor(*use);
        CheckNotInTransaction(*cursor, 20182, "CreateTable");
        cursor->CreateTable(defs);
    });
}

void TKESTable::DeleteTable() {
    Guarded([&] {
        Close();
        ValidateTableName();
        const auto use = AttachDatabase();
        const auto cursor = CreateExclusiveCursor(*use);
        CheckNotInTransaction(*cursor, 20183, "DeleteTable");
        cursor->DeleteTable();
    });
}

void TKESTable::EmptyTable() {
    Guarded([&] {
        CheckInactive();
        const auto use = AttachDatabase();
        CreateExclusiveCursor(*use)->EmptyTable();
    });
}

void TKESTable::RenameTable(const std::string& newTableName) {
    Guarded([&] {
        CheckInactive();
        ValidateTableName();
        const auto use = AttachDatabase();
        const auto cursor = CreateExclusiveCursor(*use);
        CheckNotInTransaction(*cursor, 20181, "RenameTable");
        cursor->RenameTable(newTableName);
        FTableName = newTableName;
    });
}

void TKESTable::RenameField(const std::string& fieldName, const std::string& newFieldName) {
    Guarded([&] {
        CheckInactive();
        ValidateTableName();
        const auto use = AttachDatabase();
        const auto cursor = CreateExclusiveCursor(*use);
        cursor->OpenTable();
        CheckNotInTransaction(*cursor, 20179, "RenameField");
        cursor->RenameField(fieldName, newFieldName);
    });
}

void TKESTable::ChangeIndexes(const std::function<void(TKESCursor&)>& change) {
    if (Active()) {
        CheckBrowseMode();
        Window().CursorPosChanged();
    }
    WithCursor(change);
    if (Active()) IndexesChanged();
}

void TKESTable::AddIndex(const std::string& name, const std::string& fields, platform::TIndexOptions options,
                         const std::string& descFields, const std::string& caseInsFields) {
    Guarded([&] {
        ChangeIndexes([&](TKESCursor& cursor) {
            if (name.empty()) throw EKESException(20046, "Invalid index name '%s'", name);
            if (fields.empty()) throw EKESException(20047, "Cannot find index field '%s'", fields);
            CheckNotInTransaction(cursor, 20175, "AddIndex");
            const TKESIndexDef index = ConvertAdvIndexDefToKESIndexDef(
                {name, fields, options, descFields, caseInsFields},
                ConvertKESFieldDefsToFieldDefs(cursor.FieldDefs(), cursor.ConstraintDefs()));
            WithTableToItself(cursor, [&] { cursor.AddIndex(index); });
        });
    });
}

void TKESTable::DeleteIndex(const std::string& name) {
    Guarded([&] {
        ChangeIndexes([&](TKESCursor& cursor) {
            CheckNotInTransaction(cursor, 20177, "DeleteIndex");
            const TKESIndexDef* index = cursor.IndexDefs().GetDefByName(name);
            if (!index || index->Temporary) return cursor.DeleteIndex(name);
            WithTableToItself(cursor, [&] { cursor.DeleteIndex(name); });
        });
    });
}

void TKESTable::DeleteAllIndexes() {
    Guarded([&] {
        ChangeIndexes([](TKESCursor& cursor) {
            CheckNotInTransaction(cursor, 20178, "DeleteAllIndexes");
            WithTableToItself(cursor, [&] { cursor.DeleteAllIndexes(); });
        });
    });
}

}  // namespace kes
