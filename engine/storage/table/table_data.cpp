#include "engine/storage/table/table_data.hpp"

#include <cassert>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

namespace kes {

namespace {

template <class TDefs>
void AssignNewObjectIds(TDefs& defs, TKESDatabaseData& databaseData) {
    for (TKESMetaObjectDef& def : defs) def.ObjectID = databaseData.GetNewObjectId();
}

}  // namespace

TKESTableData::TKESTableData(TKESDatabaseData& databaseData, std::string tableName)
    : FTableName(std::move(tableName)), LDatabaseData(databaseData) {}

TKESTableData::~TKESTableData() = default;

TKESPageManager& TKESTableData::PageManager() {
    if (!FPageManager) FPageManager = CreateTemporaryPageManager();
    return *FPageManager;
}

void TKESTableData::CreateTable(const TKESCursor& cursor, TKESTableDefs defs) {
    const platform::TScopeFail unload([this] { FreeManagers(); });
    FTableName = cursor.TableName();
    FDisableTempFiles = cursor.Options().DisableTempFiles || Kind() == TKESDatabaseKind::Memory;
    CreateManagers(std::move(defs));
    FIndexManager->CreateIndexesByIndexDefs(cursor.Session().SessionID());
}

void TKESTableData::DeleteTable(const TKESCursor& /*cursor*/) {
    CheckCanDelete();
    FreeManagers();
}

void TKESTableData::EmptyTable(const TKESCursor& cursor) {
    EmptyManagers(cursor.Session().SessionID());
}

void TKESTableData::RenameTable(const std::string& newTableName, const TKESCursor& /*cursor*/) {
    if (!LCursorList.empty()) {
        throw EKESException(10150, "Cannot rename table '%s'. Table is open by another dataset", FTableName);
    }
    FTableName = newTableName;
}

void TKESTableData::OpenTable(TKESCursor& cursor) {
    if (!IsLoaded()) throw EKESException(10028, "Table not found, table name = %s", cursor.TableName());
    if (Kind() != TKESDatabaseKind::Disk) FTableName = cursor.TableName();
    LCursorList.push_back(&cursor);
}

void TKESTableData::CloseTable(TKESCursor& cursor) {
    std::erase(LCursorList, &cursor);
}

void TKESTableData::AbandonChange(TSessionID /*sessionID*/, bool /*deferred*/, const std::exception_ptr& /*failure*/) {
    FIndexManager->DiscardAllIndexes();
    FPageManager.reset();
    Outdate();
}

void TKESTableData::Outdate() {
    if (!IsLoaded()) return;
    FRecordManager->Outdate();
    FIndexManager->DiscardTemporaryIndexes();
}

void TKESTableData::CreateManagers(TKESTableDefs defs) {
    AssignNewObjectIds(defs.FieldDefs, LDatabaseData);
    AssignNewObjectIds(defs.IndexDefs, LDatabaseData);
    AssignNewObjectIds(defs.ConstraintDefs, LDatabaseData);
    for (TKESConstraintDef& constraint : defs.ConstraintDefs) LinkObjectId(constraint, defs.FieldDefs, defs.IndexDefs);
    SetManagers(std::move(defs));
}

void TKESTableData::LoadManagers(platform::TStream& stream) {
    TKESTableDefs defs;
    defs.FieldDefs.LoadFromStream(stream);
    defs.IndexDefs.LoadFromStream(stream);
    defs.ConstraintDefs.LoadFromStream(stream);
    if (defs.FieldDefs.IsEmpty()) throw EKESException(10131, "Error creating table - no fields were specified");
    SetManagers(std::move(defs));
}

void TKESTableData::SaveDefs(platform::TStream& stream) const {
    FFieldManager->FieldDefs().SaveToStream(stream);
    FIndexManager->IndexDefs().SaveToStream(stream);
    FConstraintManager->ConstraintDefs().SaveToStream(stream);
}

void TKESTableData::FreeManagers() noexcept {
    // A cursor keeps what it has read stamped with the record manager's ChangeCount, which a new manager counts anew.
    assert(LCursorList.empty());
    FConstraintManager.reset();
    FIndexManager.reset();
    FPageManager.reset();
    FBLOBManager.reset();
    FRecordManager.reset();
    FFieldManager.reset();
}

void TKESTableData::EmptyManagers(TSessionID sessionID) {
    FFieldManager->InitLastAutoIncValues();
    FIndexManager->EmptyAllIndexes(sessionID);
    if (FFieldManager->BlobFieldsPresent()) FBLOBManager->Empty(sessionID);
    FRecordManager->Empty(sessionID);
    Outdate();
}

void TKESTableData::CheckCanDelete() const {
    if (!LCursorList.empty()) {
        throw EKESException(20017, "Cannot delete table '%s'. Table is open by another dataset", FTableName);
    }
}

void TKESTableData::SetManagers(TKESTableDefs defs) {
    FreeManagers();
    const platform::TScopeFail unload([this] { FreeManagers(); });
    FFieldManager = std::make_unique<TKESBaseFieldManager>(std::move(defs.FieldDefs));
    FIndexManager = std::make_unique<TKESBaseIndexManager>(*this, std::move(defs.IndexDefs));
    FConstraintManager = std::make_unique<TKESBaseConstraintManager>(*this, std::move(defs.ConstraintDefs));
    CreateRecordManager();
}

}  // namespace kes
