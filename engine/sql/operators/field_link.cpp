#include "engine/sql/operators/field_link.hpp"

#include <utility>

#include "engine/components/cursor_scopes.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {

TKESFieldLink::TKESFieldLink(std::string fieldName, TKESAdvancedFieldType type, int size)
    : FFieldName(std::move(fieldName)), FFieldType(type), FValueType(ValueTypeOf(type)), FFieldSize(size) {
    DropAutoinc();
}

TKESFieldLink::TKESFieldLink(TKESCursor& cursor, const TKESFieldDef& field)
    : LCursor(&cursor),
      LField(&field),
      FFieldName(field.Name),
      FFieldType(field.AdvancedFieldType == aftAutoInc ? aftInteger : field.AdvancedFieldType),
      FValueType(ValueTypeOf(FFieldType)),
      FFieldSize(field.FieldSize) {}

void TKESFieldLink::DropAutoinc() {
    if (IsAutoincAdvancedFieldType(FFieldType)) FFieldType = BaseFieldTypeToAdvancedFieldType(FValueType);
}

std::optional<int> TKESFieldLink::FieldNoIn(const TKESCursor& cursor) const {
    if (LCursor != &cursor) return std::nullopt;
    return LField->FieldNoReference;
}

void TKESFieldLink::Load(platform::TBytes record) {
    if (IsFieldNull(*LField, record)) {
        SlotForWriting().Clear(FValueType);
    } else {
        SlotForWriting().LinkData(LField->DataIn(record), LField->BaseFieldType);
    }
}

void TKESFieldLink::Assign(const TKESVariant& value) {
    FSlot.Link(value);
    if (FSlot.DataType() != FValueType) FSlot.Cast(FValueType);
}

platform::TByteVector TKESFieldLink::RecordWithBLOB() const {
    platform::TByteVector record = LCursor->AllocateRecordBuffer();
    platform::CopyBytes(FSlot.Data(), LField->MutableDataIn(record));
    SetFieldNull(*LField, record, false);
    return record;
}

const TKESVariant& TKESFieldLink::ReadBLOB() {
    if (FIsBLOBRead) return FBLOBContent;
    LCursor->GetFieldValue(FBLOBContent, LField->FieldNoReference, TKESFieldAccess::Direct, RecordWithBLOB());
    FBLOBContent.Cast(FValueType);
    FIsBLOBRead = true;
    return FBLOBContent;
}

void TKESFieldLink::CopyFieldValue(TKESCursor& destination, const TKESFieldDef& field) {
    if (!field.IsBLOB() || IsNull()) {
        SetRecordFieldValue(field, destination.CurrentRecordBuffer(), FSlot);
    } else if (!IsStoredBLOB()) {
        destination.SetFieldValue(FSlot, field.FieldNoReference);
    } else {
        // From cursor to cursor a large object travels in blocks, and stays packed.
        platform::TByteVector record = RecordWithBLOB();
        const TKESCurrentRecordScope current(*LCursor, record);
        LCursor->CopyFieldValue(LField->FieldNoReference, TKESFieldAccess::Direct, field.FieldNoReference, destination);
    }
}

TKESFieldLinks FieldsOf(const TKESNamedFields& columns) {
    TKESFieldLinks fields;
    for (const TKESNamedField& column : columns) fields.push_back(column.Field);
    return fields;
}

TKESFieldLink* FindField(const TKESNamedFields& columns, std::string_view name) {
    for (const TKESNamedField& column : columns) {
        if (platform::SameText(column.Name, name)) return column.Field;
    }
    return nullptr;
}

TKESFieldLinks UsedFields(const TKESFieldLinks& fields) {
    TKESFieldLinks used = fields;
    std::erase_if(used, [](const TKESFieldLink* field) { return !field->IsUsed(); });
    return used;
}

TKESSortKeys AscendingKeys(const TKESFieldLinks& fields) {
    TKESSortKeys keys;
    for (TKESFieldLink* field : fields) keys.push_back({field});
    return keys;
}

void RequireSortable(const TKESFieldLink& field) {
    if (IsBLOBAdvancedFieldType(field.FieldType())) RaiseBLOBNotIndexable(field.FieldName());
}

}  // namespace kes
