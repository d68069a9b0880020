#include "engine/foundation/cursor.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/record_buffer.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

std::string FreeAlias(const std::string& alias, const TKESFieldDefs& taken) {
    std::string name = ShortName(alias);
    for (int suffix = 1; taken.GetDefByName(name); ++suffix) name = ShortName(alias) + "_" + std::to_string(suffix);
    return name;
}

/// The type as which a BLOB field takes a value.
TKESBaseFieldType BLOBContentType(const TKESFieldDef& field, const TKESVariant& value) {
    const TKESBaseFieldType type = value.DataType();
    if (type == field.BaseFieldType || type == bftBlob || field.BaseFieldType == bftBlob) return type;
    return field.BaseFieldType == bftClob ? bftVarchar : bftWideVarchar;
}

}  // namespace

TKESCursor::TKESCursor(TKESBaseSession& session, std::string tableName, TKESCursorOptions options)
    : FTableName(std::move(tableName)), FOptions(options), LSession(session) {}

TKESCursor::~TKESCursor() = default;

void TKESCursor::ApplyProjection(const std::vector<TKESProjectedField>& fields) {
    if (fields.empty()) throw EKESException(10322, "No fields were specified while setting projection");
    TKESFieldDefs visible;
    for (const TKESProjectedField& projected : fields) {
        const TKESFieldDef* physical = FFieldDefs.GetDefByName(projected.FieldName);
        if (!physical) throw EKESException(10323, "Cannot find field %s", projected.FieldName);
        TKESFieldDef field = *physical;
        if (!projected.Alias.empty()) field.Name = FreeAlias(projected.Alias, visible);
        visible.Add(std::move(field));
    }
    FVisibleFieldDefs = std::move(visible);
}

void TKESCursor::SetIndexName(std::string name) {
    const TKESIndexDef* indexDef = name.empty() ? nullptr : IndexDefs().GetDefByName(name);
    const TObjectID indexID = indexDef ? indexDef->ObjectID : InvalidObjectID;
    FIndexName = std::move(name);
    if (indexID == FIndexID) return;
    FIndexID = indexID;
    FRestrictions.DistinctFieldCount = 0;
    ResetRange();
}

platform::TByteVector TKESCursor::AllocateRecordBuffer() const {
    platform::TByteVector record(RecordSize());
    ClearRecord(FFieldDefs, record);
    return record;
}

std::optional<TBytes> TKESCursor::GetFieldData(int fieldNo, TMutableBytes data, TBytes record) const {
    return GetRecordFieldData(CheckedField(fieldNo, TKESFieldAccess::Visible, 10005), data, record);
}

void TKESCursor::SetFieldData(int fieldNo, TBytes data, TMutableBytes record) const {
    SetRecordFieldData(CheckedField(fieldNo, TKESFieldAccess::Visible, 10006), data, record);
}

void TKESCursor::GetFieldValue(TKESVariant& value, int fieldNo, TKESFieldAccess access, TBytes record) {
    const TKESFieldDef& field = CheckedField(fieldNo, access, access == TKESFieldAccess::Direct ? 20191 : 10317);
    if (record.empty()) record = LCurrentRecordBuffer;
    if (field.IsBLOB()) return ReadBLOBValue(field, record, value);
    GetRecordFieldValue(field, record, value);
}

void TKESCursor::SetFieldValue(const TKESVariant& value, int fieldNo, TKESFieldAccess access, TMutableBytes record) {
    RaisingOutOfMemory([&] { SetValueInRecord(value, fieldNo, access, record); });
}

void TKESCursor::SetValueInRecord(const TKESVariant& value, int fieldNo, TKESFieldAccess access, TMutableBytes record) {
    const TKESFieldDef& field = CheckedField(fieldNo, access, access == TKESFieldAccess::Direct ? 20192 : 20193);
    if (record.empty()) record = LCurrentRecordBuffer;
    if (!field.IsBLOB()) return SetRecordFieldValue(field, record, value);

    TKESVariant content;
    content.Link(value);
    content.Cast(BLOBContentType(field, value));
    WriteBLOBValue(field, record, field.BaseFieldType == bftBlob ? content.Data() : content.Content());
}

void TKESCursor::ApplyRange(std::optional<TKESRangeBound> start, std::optional<TKESRangeBound> end) {
    FRestrictions.RangeStart = std::move(start);
    FRestrictions.RangeEnd = std::move(end);
    DisableRecordBitmap();
}

void TKESCursor::ActivateFilters(std::string_view filterText, TKESMatchOptions options) {
    FRestrictions.FilterExpression = ExpressionParser().ParseForFilter(*this, filterText, options);
    DisableRecordBitmap();
}

void TKESCursor::DeactivateFilters() {
    FRestrictions.FilterExpression.reset();
    DisableRecordBitmap();
}

void TKESCursor::SetSQLFilter(TKESBaseExpression* filter) {
    FRestrictions.SQLFilterExpression = filter;
    DisableRecordBitmap();
}

void TKESCursor::SetFilterRecord(TKESFilterRecord filterRecord) {
    FRestrictions.FilterRecord = std::move(filterRecord);
    DisableRecordBitmap();
}

void TKESCursor::ApplyDistinct(const TKESOrder& order) {
    SetIndexName(FindOrCreateIndex(order).Name);
    FRestrictions.DistinctFieldCount = static_cast<int>(order.size());
    DisableRecordBitmap();
}

void TKESCursor::InternalInitFieldDefs(const TKESFieldDefs& fieldDefs) {
    FFieldDefs = fieldDefs;
    FVisibleFieldDefs = fieldDefs;
    FBookmarkOffset = FFieldDefs.GetMemoryRecordBufferSize();
    FOwnRecordBuffer = AllocateRecordBuffer();
    LCurrentRecordBuffer = FOwnRecordBuffer;
}

const TKESFieldDef& TKESCursor::CheckedField(int fieldNo, TKESFieldAccess access, int errorCode) const {
    const TKESFieldDefs& fields = access == TKESFieldAccess::Direct ? FFieldDefs : FVisibleFieldDefs;
    if (fieldNo < 0 || fieldNo >= fields.Count()) {
        throw EKESException(errorCode, "Invalid field number - FieldNo = %d, FieldCount = %d", fieldNo, fields.Count());
    }
    return fields[fieldNo];
}

}  // namespace kes
