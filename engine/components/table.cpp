#include "engine/components/table.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "engine/components/database.hpp"
#include "engine/components/def_conversions.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"

// How a table is opened, and the choice of its index. Keys, ranges and the master link are in table_keys.cpp, and the
// operations on its structure in maintenance/.

namespace kes {
namespace {

using platform::EDatabaseError;
using platform::TField;

/// The text that a new record gets in a BLOB column with a default.
platform::TAnsiString DefaultTextOf(const TKESFieldDef& column) {
    platform::TAnsiString text = column.DefaultValue.AsAnsiString();
    platform::Quietly([&] {
        if (const auto expression = PrepareDefaultValueExpr(column.DefaultValue)) {
            text = expression->GetValue().AsAnsiString();
        }
    });
    return text;
}

/// None in storage order, to which a cursor also falls back when another one drops its index.
std::span<const TKESIndexColumn> IndexColumnsOf(const TKESCursor& cursor) {
    const TKESIndexDef* index = cursor.IndexDefs().GetDefByObjectId(cursor.IndexID());
    return index ? std::span(index->Columns) : std::span<const TKESIndexColumn>();
}

}  // namespace

TKESTable::TKESTable(TComponent* owner) : TKESDataSet(owner) {
    FMasterLink.OnMasterChange = [this] { HandleMasterChange(); };
    FMasterLink.OnMasterDisable = [this] { CancelRange(); };
}

TKESTable::TKESTable(std::string databaseName, std::string tableName) : TKESTable() {
    SetDatabaseName(std::move(databaseName));
    FTableName = std::move(tableName);
}

TKESTable::~TKESTable() {
    CloseQuietly();
}

void TKESTable::SetTableName(std::string name) {
    if (name == FTableName) return;
    CheckInactive();
    FTableName = std::move(name);
    DataEvent(platform::dePropertyChange);
}

void TKESTable::SetTemporary(bool temporary) {
    CheckInactive();
    FTemporary = temporary;
    if (temporary) StoreDatabaseName(TemporaryDatabaseName);
}

void TKESTable::ValidateTableName() const {
    if (platform::Trim(FTableName).empty()) throw EDatabaseError("Missing TableName property", *this);
}

bool TKESTable::TableExists() {
    return Guarded([&] { return AttachDatabase()->EngineSession().TableExists(FTableName); });
}

bool TKESTable::Exists() {
    return Guarded([&] {
        bool exists = false;
        platform::Quietly([&] { exists = TableExists(); });
        return exists;
    });
}

TKESCursorOptions TKESTable::CursorOptions(const TKESDatabase& database) const {
    return {.ReadOnly = ReadOnly || database.ReadOnly,
            .Exclusive = Exclusive,
            .Temporary = FTemporary,
            .DisableTempFiles = InMemory() || (database.Temporary() ? DisableTempFiles : database.DisableTempFiles),
            .FillsForRestructure = FFillsForRestructure,
            .PutsAsideForRestructure = FPutsAsideForRestructure};
}

std::unique_ptr<TKESCursor> TKESTable::CreateEngineCursor(const TKESDatabaseUse& use, bool repairing) {
    ValidateTableName();
    TKESCursorOptions options = CursorOptions(use.Database());
    options.IsRepairing = repairing;
    auto cursor = std::make_unique<TKESLocalCursor>(use.EngineSession(), FTableName, options);
    cursor->OpenTable();
    ReadOnly = cursor->Options().ReadOnly;
    return cursor;
}

void TKESTable::WithCursor(const std::function<void(TKESCursor&)>& action) {
    if (FCursor) return action(*FCursor);
    const auto use = AttachDatabase();
    action(*CreateEngineCursor(*use));
}

void TKESTable::OpenInRepairMode() {
    Guarded([&] {
        const auto use = AttachDatabase();
        CreateEngineCursor(*use, true)->CloseTable();
    });
}

TKESCursor& TKESTable::CreateHandle() {
    FOpenUse = AttachDatabase();
    FCursor = CreateEngineCursor(*FOpenUse);
    ReadIndexDefs(*FCursor);
    FCursor->SetIndexName(ResolveIndexName(FIndexName, FFieldsIndex));
    return *FCursor;
}

void TKESTable::DestroyHandle() {
    LIndexFields.clear();
    FKeys.reset();
    FCursor.reset();
    FOpenUse.reset();
}

void TKESTable::ReadFieldDefs(const TKESCursor& cursor) {
    TKESDataSet::ReadFieldDefs(cursor);
    FRestructureFieldDefs = AdvFieldDefs();
}

void TKESTable::ReadIndexDefs(const TKESCursor& cursor) {
    AdvIndexDefs() = ConvertKESIndexDefsToAdvIndexDefs(cursor.IndexDefs(), cursor.Session().SessionID());
    IndexDefs() = ConvertAdvIndexDefsToIndexDefs(AdvIndexDefs());
    FRestructureIndexDefs = AdvIndexDefs();
}

void TKESTable::UpdateIndexDefs() {
    Guarded([&] {
        WithCursor([this](const TKESCursor& cursor) {
            if (!Active()) ReadFieldDefs(cursor);
            ReadIndexDefs(cursor);
        });
    });
}

void TKESTable::FieldsBound() {
    TKESDataSet::FieldsBound();
    GetIndexInfo();
}

void TKESTable::InternalOpen() {
    TKESDataSet::InternalOpen();
    ApplyMasterRange();
}

std::int64_t TKESTable::LastAutoincValue(int fieldIndex) {
    return Guarded([&] {
        TKESCursor& cursor = CheckedHandle(10315);
        return cursor.LastAutoincValue(cursor.VisibleFieldDefs()[fieldIndex].FieldNoReference);
    });
}

std::int64_t TKESTable::LastAutoincValue(std::string_view fieldName) {
    return LastAutoincValue(FieldByName(fieldName).FieldNo() - 1);
}

void TKESTable::DoOnNewRecord() {
    int position = 0;
    for (const TField* masterField : FMasterLink.Fields()) GetIndexKeyField(position++).Assign(*masterField);
    TKESDataSet::DoOnNewRecord();
    WriteBlobDefaults();
}

void TKESTable::WriteBlobDefaults() {
    for (const TKESFieldDef& column : FCursor->FieldDefs()) {
        if ((column.BaseFieldType != bftBlob && column.BaseFieldType != bftClob) || column.DefaultValue.IsNull())
            continue;
        TKESVariant text;
        text.SetAsAnsiString(DefaultTextOf(column));
        TKESVariant content;
        content.LinkData(text.Content(), column.BaseFieldType);
        SetFieldValue(content, column.FieldNoReference, TKESFieldAccess::Direct);
    }
}

std::string TKESTable::ResolveIndexName(const std::string& value, bool isFieldList) {
    if (value.empty()) return {};
    if (isFieldList) return IndexDefs().FindIndexForFields(value).Name;
    if (!IndexDefs().Find(value)) throw EKESException(10325, "Cannot find index %s", value);
    return value;
}

void TKESTable::SelectIndex(std::string value, bool isFieldList) {
    if (Active()) CheckBrowseMode();
    if (value == FIndexName && isFieldList == FFieldsIndex) return;
    if (Active()) {
        ReadIndexDefs(*FCursor);
        std::string indexName = ResolveIndexName(value, isFieldList);
        const TKESIndexDef* index = FCursor->IndexDefs().GetDefByName(indexName);
        if (FMasterLink.Fields().size() > (index ? index->Columns.size() : 0)) {
            throw EDatabaseError("Field index out of range", *this);
        }
        SwitchToIndex(std::move(indexName));
    }
    FIndexName = std::move(value);
    FFieldsIndex = isFieldList;
    if (!Active()) return;
    ApplyMasterRange();
    ResyncAtActiveRecord();
}

void TKESTable::SwitchToIndex(std::string indexName) {
    if (FKeys) FKeys->ResetCursorRange();
    FCursor->SetIndexName(std::move(indexName));
    GetIndexInfo();
}

void TKESTable::IndexesChanged() {
    ReadIndexDefs(*FCursor);
    if (FIndexName.empty() || FCursor->IndexID() != InvalidObjectID) return;
    SwitchToIndex({});
    FIndexName.clear();
    FFieldsIndex = false;
    ResyncAtActiveRecord();
}

void TKESTable::GetIndexInfo() {
    LIndexFields.clear();
    for (const TKESIndexColumn& column : IndexColumnsOf(*FCursor)) {
        LIndexFields.push_back(FieldOfColumn(FCursor->FieldDefs().GetDefNumberByName(column.FieldName)));
    }
}

TField& TKESTable::GetIndexKeyField(int index) const {
    if (index < 0 || index >= IndexFieldCount()) throw EDatabaseError("Field index out of range", *this);
    const auto position = static_cast<std::size_t>(index);
    if (LIndexFields[position]) return *LIndexFields[position];
    const auto columns = IndexColumnsOf(*FCursor);
    const TKESIndexColumn& column = platform::CheckedItem(columns, index);
    throw EDatabaseError(platform::Format("Cannot access index field '%s'", column.FieldName), *this);
}

bool TKESTable::GetIsIndexField(const TField& field) const {
    return std::ranges::find(LIndexFields, &field) != LIndexFields.end();
}

int TKESTable::KeySize() const {
    int size = 0;
    if (!FCursor) return size;
    for (const TKESIndexColumn& column : IndexColumnsOf(*FCursor)) {
        size += FCursor->FieldDefs().GetDefByName(column.FieldName)->MemoryDataSize;
    }
    return size;
}

TKESFoundIndex TKESTable::FindOrCreateIndex(const TKESOrder& order) {
    return CheckedHandle(10311).FindOrCreateIndex(order);
}

bool TKESTable::IndexExists(const TKESOrder& order) {
    return CheckedHandle(10514).IndexExists(order);
}

void TKESTable::ApplyDistinct(const TKESOrder& order) {
    SetIndexName(CheckedHandle(10319).FindOrCreateIndex(order).Name);
    FCursor->ApplyDistinct(order);
    ResyncAtActiveRecord();
}

void TKESTable::ApplyDistinct(const TKESDataSet& other) {
    CheckedHandle(10319);
    if (!other.IsDistinctApplied()) return SetIndexName(other.Handle()->IndexName());
    const TKESCursor& pattern = *other.Handle();
    TKESOrder order;
    for (const TKESIndexColumn& column : IndexColumnsOf(pattern)) {
        order.push_back({column.FieldName, column.Descending, column.CaseInsensitive});
    }
    order.resize(static_cast<std::size_t>(pattern.Restrictions().DistinctFieldCount));
    ApplyDistinct(order);
}

}  // namespace kes
