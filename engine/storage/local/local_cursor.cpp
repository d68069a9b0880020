#include "engine/storage/local/local_cursor.hpp"

#include <cstring>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/storage/local/blob_fields.hpp"
#include "engine/storage/local/record_editor.hpp"
#include "engine/storage/table/table_access.hpp"
#include "engine/storage/table/table_navigator.hpp"
#include "engine/storage/table/table_structure.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

/// Whether a stored value of one BLOB column is, byte for byte, a stored value of the other.
bool PackAlike(const TKESFieldDef& a, const TKESFieldDef& b) {
    const bool sameContent =
        a.BaseFieldType == b.BaseFieldType || a.BaseFieldType == bftBlob || b.BaseFieldType == bftBlob;
    return sameContent && a.BLOBCompressionAlgorithm == b.BLOBCompressionAlgorithm &&
           (a.BLOBCompressionAlgorithm == acaNone || a.BLOBBlockSize == b.BLOBBlockSize);
}

}  // namespace

struct TKESLocalCursor::TOpenTable {
    TOpenTable(TKESTableData& table, TKESCursor& cursor)
        : Table(table), Navigator(table, cursor), BLOBs(table, cursor), Editor(table, cursor, Navigator, BLOBs) {}

    TKESTableData& Table;
    TKESTableNavigator Navigator;
    TKESBLOBFields BLOBs;
    TKESRecordEditor Editor;
};

TKESLocalCursor::TKESLocalCursor(TKESBaseSession& session, std::string tableName, TKESCursorOptions options)
    : TKESCursor(session, std::move(tableName), options), LSession(dynamic_cast<TKESLocalSession&>(session)) {}

TKESLocalCursor::~TKESLocalCursor() {
    try {
        CloseTable();
    } catch (const std::exception&) {
        // The cursor has left the table all the same, and nobody is left to tell.
    }
}

TKESTableData& TKESLocalCursor::TableData() const {
    return Open().Table;
}

template <class TWork>
void TKESLocalCursor::WithTableData(TWork work) {
    TKESDatabaseData& database = LSession.DatabaseData();
    TKESTableData& table = database.FindOrCreateTableData(FTableName);
    const platform::TScopeExit release([&] { database.ReleaseTableData(table); });
    RaisingOutOfMemory([&] { work(table); });
}

void TKESLocalCursor::CreateTable(const TKESTableDefs& defs) {
    TKESDatabaseData& database = LSession.DatabaseData();
    const auto lock = database.Lock();
    TKESTableDefs checked = CheckTableDefs(defs, FTableName, database.Kind());
    CloseTable();
    if (database.TableExists(FTableName)) DeleteTable();
    WithTableData([&](TKESTableData& table) { table.CreateTable(*this, std::move(checked)); });
}

void TKESLocalCursor::DeleteTable() {
    const auto lock = LSession.DatabaseData().Lock();
    CloseTable();
    CheckTableExists(20132);
    WithTableData([this](TKESTableData& table) {
        const TKESFieldDefs fields = table.IsLoaded() ? table.FieldManager().FieldDefs() : TKESFieldDefs();
        table.DeleteTable(*this);
        for (const TKESFieldDef& field : fields) LSession.DeleteObject(field.ObjectID);
    });
}

void TKESLocalCursor::EmptyTable() {
    const auto lock = LSession.DatabaseData().Lock();
    CloseTable();
    CheckTableExists(20133);
    WithTableData([this](TKESTableData& table) { table.EmptyTable(*this); });
}

void TKESLocalCursor::RenameTable(const std::string& newTableName) {
    const auto lock = LSession.DatabaseData().Lock();
    CloseTable();
    CheckTableExists(20134);
    if (!platform::SameAsciiText(newTableName, FTableName) && LSession.TableExists(newTableName)) {
        throw EKESException(30451, "Table %s already exists", newTableName);
    }
    if (newTableName == FTableName) throw EKESException(30452, "Cannot rename table '%s' into itself", newTableName);
    WithTableData([&](TKESTableData& table) { table.RenameTable(newTableName, *this); });
    FTableName = newTableName;
}

void TKESLocalCursor::OpenTable() {
    if (FWasOpened) return;
    const auto lock = LSession.DatabaseData().Lock();
    WithTableData([this](TKESTableData& table) {
        table.OpenTable(*this);
        const platform::TScopeFail close([&] { table.CloseTable(*this); });
        InternalInitFieldDefs(table.FieldManager().FieldDefs());
        FOpenTable = std::make_unique<TOpenTable>(table, *this);
    });
    FWasOpened = true;
    if (LSession.Settings().ReadOnly) FOptions.ReadOnly = true;
    InternalFirst();
}

void TKESLocalCursor::CloseTable() {
    if (!FOpenTable) return;
    TKESTableData& table = FOpenTable->Table;
    TKESDatabaseData& database = table.DatabaseData();
    const auto lock = database.Lock();
    const platform::TScopeExit release([&] { database.ReleaseTableData(table); });

    const auto endWork = [this] {
        const std::unique_ptr<TOpenTable> open = std::move(FOpenTable);
        FRestrictions = {};
        RunAndRelease([&] { open->Editor.CancelBatchUpdate(); }, [&] { open->Editor.Cancel(); });
    };
    RunAndRelease(endWork, [&] { table.CloseTable(*this); });
}

bool TKESLocalCursor::LockTable(TKESLockType lockType, TKESLockWait wait) {
    if (!FOpenTable) throw EKESException(20221, "Pointer is nil");
    const auto lock = TableData().DatabaseData().Lock();
    return RaisingOutOfMemory([&] { return TableData().LockTable(SessionID(), lockType, wait); });
}

bool TKESLocalCursor::UnlockTable(TKESLockType lockType, bool ignoreIfNoLock) {
    if (!FOpenTable) throw EKESException(20222, "Pointer is nil");
    const auto lock = TableData().DatabaseData().Lock();
    return TableData().UnlockTable(SessionID(), lockType, ignoreIfNoLock);
}

const TKESIndexDefs& TKESLocalCursor::IndexDefs() const {
    return TableData().IndexManager().IndexDefs();
}

const TKESConstraintDefs& TKESLocalCursor::ConstraintDefs() const {
    return TableData().ConstraintManager().ConstraintDefs();
}

void TKESLocalCursor::RenameField(std::string_view fieldName, std::string_view newFieldName) {
    const auto lock = TableData().DatabaseData().Lock();
    const std::string oldName(fieldName);
    kes::RenameField(TableData(), oldName, newFieldName);
    for (TKESFieldDefs* fields : {&FFieldDefs, &FVisibleFieldDefs}) {
        if (TKESFieldDef* field = fields->GetDefByName(oldName)) {
            field->Name = TableData().FieldManager().FieldDefs()[field->FieldNoReference].Name;
        }
    }
}

void TKESLocalCursor::AddIndex(const TKESIndexDef& indexDef) {
    const auto lock = TableData().DatabaseData().Lock();
    RaisingOutOfMemory([&] { kes::AddIndex(TableData(), *this, indexDef); });
}

void TKESLocalCursor::DeleteIndex(std::string_view name) {
    const auto lock = TableData().DatabaseData().Lock();
    const TKESIndexDef* indexDef = IndexDefs().GetDefByName(name);
    if (!indexDef) throw EKESException(20021, "Cannot delete index '%s'. Index not found", name);
    RaisingOutOfMemory([&] { DeleteIndexes(TableData(), *this, {indexDef->ObjectID}); });
}

void TKESLocalCursor::DeleteAllIndexes() {
    const auto lock = TableData().DatabaseData().Lock();
    std::vector<TObjectID> indexIDs;
    for (const TKESIndexDef& indexDef : IndexDefs()) indexIDs.push_back(indexDef.ObjectID);
    DeleteIndexes(TableData(), *this, indexIDs);
}

TKESFoundIndex TKESLocalCursor::FindOrCreateIndex(const TKESOrder& order) {
    const auto lock = TableData().DatabaseData().Lock();
    const TKESOrder physical = WithPhysicalNames(order);
    if (const TKESIndexDef* found = IndexDefs().FindIndex(physical, SessionID(), FFieldDefs)) return {found->Name};

    const TKESReadScope reading(TableData(), SessionID(), 20214);
    const TObjectID indexID = TableData().IndexManager().CreateTemporaryIndex(SessionID(), physical);
    return {.Name = IndexDefs().GetDefByObjectId(indexID)->Name, .IsCreated = true};
}

bool TKESLocalCursor::IndexExists(const TKESOrder& order) {
    const auto lock = TableData().DatabaseData().Lock();
    return IndexDefs().FindIndex(WithPhysicalNames(order), SessionID(), FFieldDefs) != nullptr;
}

void TKESLocalCursor::InternalInitRecord(TMutableBytes record, bool insertMode) {
    ClearRecord(FFieldDefs, record);
    if (!insertMode || FOptions.Temporary) return;
    const auto lock = TableData().DatabaseData().Lock();
    RaisingOutOfMemory([&] { TableData().FieldManager().ApplyDefaultValuesToRecordBuffer(record); });
}

void TKESLocalCursor::CopyFieldValue(int srcFieldNo, TKESFieldAccess access, int destFieldNo, TKESCursor& destCursor) {
    auto& dest = static_cast<TKESLocalCursor&>(destCursor);
    const TKESFieldDef& from = CheckedField(srcFieldNo, access, 10501);
    const TKESFieldDef& to = dest.CheckedField(destFieldNo, TKESFieldAccess::Visible, 10502);
    const TBytes record = CurrentRecordBuffer();
    const TMutableBytes destRecord = dest.CurrentRecordBuffer();

    if (from.IsBLOB() && to.IsBLOB() && PackAlike(from, to)) {
        dest.Open().BLOBs.SetDirectBlobData(to, destRecord, Open().BLOBs.GetDirectBlobData(from, record));
    } else if (!to.IsBLOB() && IsFieldNull(from, record)) {
        SetFieldNull(to, destRecord);
    } else if (!to.IsBLOB() && from.BaseFieldType == to.BaseFieldType && from.MemoryDataSize == to.MemoryDataSize) {
        std::memmove(to.MutableDataIn(destRecord).data(), from.DataIn(record).data(), to.MemoryDataSize);
        SetFieldNull(to, destRecord, false);
    } else {
        TKESVariant value;
        GetFieldValue(value, srcFieldNo, access);
        dest.SetFieldValue(value, destFieldNo);
    }
}

TKESGetRecordResult TKESLocalCursor::GetRecordBuffer(TKESGetRecordMode mode) {
    TOpenTable& open = Open();
    const TKESReadScope reading(open.Table, SessionID());
    return reading.IsGranted() ? RaisingOutOfMemory([&] { return open.Navigator.GetRecordBuffer(mode); }) : grrError;
}

TKESGetRecordResult TKESLocalCursor::GetNextRecords(std::size_t count, TKESRecordsView& records) {
    records = {};
    TOpenTable& open = Open();
    const TKESReadScope reading(open.Table, SessionID());
    if (!reading.IsGranted()) return grrError;
    return RaisingOutOfMemory([&] { return open.Navigator.GetNextRecords(count, records); });
}

std::int64_t TKESLocalCursor::RecordCount() {
    const TKESReadScope reading(TableData(), SessionID(), 20218);
    return Open().Navigator.GetRecordCount();
}

std::int64_t TKESLocalCursor::GetRecNo() {
    const TKESReadScope reading(TableData(), SessionID(), 20217);
    return Open().Navigator.GetRecNo();
}

void TKESLocalCursor::SetRecNo(std::int64_t recNo) {
    const TKESReadScope reading(TableData(), SessionID(), 20216);
    Open().Navigator.SetRecNo(recNo);
}

int TKESLocalCursor::CompareRecordsOrder(TKESPageItemID recordID1, TKESPageItemID recordID2) {
    const TKESReadScope reading(TableData(), SessionID(), 20214);
    return Open().Navigator.CompareRecordsOrder(recordID1, recordID2);
}

bool TKESLocalCursor::Locate(std::string_view keyFields, const platform::TVariant& keyValues,
                             TKESMatchOptions options) {
    return Search(*ExpressionParser().ParseForLocate(*this, keyFields, keyValues, options));
}

bool TKESLocalCursor::IsAnyRecordMatchCondition(std::string_view fieldName, TKESDataOperator comparison,
                                                const TKESVariant& value) {
    return Search(*ExpressionParser().ParseForIsAnyRecordMatchCondition(*this, fieldName, comparison, value));
}

bool TKESLocalCursor::HasVisibleRecord() {
    const TKESReadScope reading(TableData(), SessionID(), 20218);
    return Open().Navigator.HasVisibleRecord();
}

bool TKESLocalCursor::FindKey(TKESSearchCondition condition, TBytes key, int keyFieldCount) {
    const TKESReadScope reading(TableData(), SessionID(), 20215);
    return Open().Navigator.FindKey({condition, key, keyFieldCount});
}

void TKESLocalCursor::DisableRecordBitmap() {
    if (FOpenTable) FOpenTable->Navigator.DisableRecordBitmap();
}

TKESRecordError TKESLocalCursor::InternalEdit() {
    return Report(RaisingOutOfMemory([this] { return Open().Editor.Edit(); }));
}

TBytes TKESLocalCursor::EditRecordBuffer() const {
    return Open().Editor.EditRecordBuffer();
}

TKESRecordError TKESLocalCursor::InternalPost(bool toInsert) {
    return Report(RaisingOutOfMemory([&] { return Open().Editor.Post(toInsert); }));
}

void TKESLocalCursor::InternalCancel() {
    Open().Editor.Cancel();
    Report(TKESRecordError::None);
}

TKESRecordError TKESLocalCursor::InternalDelete() {
    return Report(RaisingOutOfMemory([this] { return Open().Editor.Delete(); }));
}

bool TKESLocalCursor::CheckConstraints(bool toInsert) {
    const TKESReadScope reading(TableData(), SessionID(), 20214);
    return !TableData().ConstraintManager().CheckConstraints(SessionID(), CurrentRecordBuffer(),
                                                             toInsert ? TBytes() : EditRecordBuffer());
}

std::int64_t TKESLocalCursor::LastAutoincValue(int fieldNo) {
    const TKESReadScope reading(TableData(), SessionID(), 20214);
    return TableData().FieldManager().GetLastAutoinc(LSession, fieldNo);
}

void TKESLocalCursor::BeginBatchUpdate() {
    Open().Editor.BeginBatchUpdate();
}

void TKESLocalCursor::EndBatchUpdate() {
    RaisingOutOfMemory([this] { Open().Editor.EndBatchUpdate(); });
}

void TKESLocalCursor::CancelBatchUpdate() {
    RaisingOutOfMemory([this] { Open().Editor.CancelBatchUpdate(); });
}

bool TKESLocalCursor::CanUndoChanges() const {
    return TableData().Kind() == TKESDatabaseKind::Disk;
}

std::weak_ptr<TKESStream> TKESLocalCursor::InternalCreateBlobStream(int fieldNo, TKESBLOBOpenMode openMode,
                                                                    bool refreshRecord) {
    TOpenTable& open = Open();
    const TKESFieldDef& field = CheckedBLOBField(fieldNo, 10110);
    const TKESReadScope reading(open.Table, SessionID(), 20214);
    if (refreshRecord && open.Editor.IsShared() && !open.BLOBs.HasOpenStreams()) {
        if (!open.Table.RecordManager().ReadRecord(SessionID(), CurrentRecordID, CurrentRecordBuffer())) return {};
    }
    return open.BLOBs.OpenStream(field, CurrentRecordBuffer(), openMode);
}

void TKESLocalCursor::InternalCloseBLOB(int fieldNo) {
    Open().BLOBs.CloseStreams(CheckedField(fieldNo, TKESFieldAccess::Visible, 10118), CurrentRecordBuffer());
}

std::int64_t TKESLocalCursor::GetBLOBSize(int fieldNo, TBytes record) {
    return Open().BLOBs.SizeOf(CheckedBLOBField(fieldNo, 10110), record);
}

void TKESLocalCursor::ReadBLOBValue(const TKESFieldDef& field, TBytes record, TKESVariant& value) {
    Open().BLOBs.ReadValue(field, record, value);
}

void TKESLocalCursor::WriteBLOBValue(const TKESFieldDef& field, TMutableBytes record, TBytes content) {
    Open().BLOBs.WriteValue(field, record, content);
}

TKESLocalCursor::TOpenTable& TKESLocalCursor::Open() const {
    if (!FOpenTable) throw EKESException(10260, "Nil pointer occured");
    return *FOpenTable;
}

void TKESLocalCursor::CheckTableExists(int errorCode) const {
    if (!LSession.TableExists(FTableName)) throw EKESException(errorCode, "Table '%s' not found", FTableName);
}

const TKESFieldDef& TKESLocalCursor::CheckedBLOBField(int fieldNo, int errorCode) const {
    const TKESFieldDef& field = CheckedField(fieldNo, TKESFieldAccess::Visible, errorCode);
    if (!field.IsBLOB()) throw EKESException(errorCode, "Field '%s' is not a BLOB field", field.Name);
    return field;
}

/// A field's own name wins over an alias.
TKESOrder TKESLocalCursor::WithPhysicalNames(TKESOrder order) const {
    for (TKESOrderColumn& column : order) {
        const TKESFieldDef* field = FFieldDefs.GetDefByName(column.FieldName);
        if (!field) field = FVisibleFieldDefs.GetDefByName(column.FieldName);
        if (field) column.FieldName = FFieldDefs[field->FieldNoReference].Name;
    }
    return order;
}

bool TKESLocalCursor::Search(TKESBaseExpression& expression) {
    const TKESReadScope reading(TableData(), SessionID(), 20214);
    return Open().Navigator.Locate(expression);
}

TKESRecordError TKESLocalCursor::Report(TKESRecordError result) {
    FErrorCode = result;
    using enum TKESRecordError;
    if (result == ConstraintViolated || result == InsertFailed || result == UpdateFailed || result == DeleteFailed) {
        FErrorMessage = Open().Editor.ErrorMessage();
    } else {
        FErrorMessage.clear();
    }
    return result;
}

}  // namespace kes
