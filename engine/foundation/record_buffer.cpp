#include "engine/foundation/record_buffer.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/memory_form.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

/// The type in which a dataset field holds the values of an integer column.
TKESBaseFieldType DatasetIntegerType(TKESAdvancedFieldType type) {
    switch (AdvancedFieldTypeToFieldType(type)) {
        case platform::ftSmallint: return bftSignedInt16;
        case platform::ftWord: return bftUnsignedInt16;
        case platform::ftLargeint: return bftSignedInt64;
        default: return bftSignedInt32;
    }
}

void Zero(TMutableBytes bytes) {
    std::fill(bytes.begin(), bytes.end(), std::byte{0});
}

/// Copies as much as `target` takes and zeroes what is left of it. The two may be the same bytes.
void CopyAndPad(TBytes source, TMutableBytes target) {
    const std::size_t count = std::min(source.size(), target.size());
    if (source.data() != target.data()) std::copy_n(source.begin(), count, target.begin());
    Zero(target.subspan(count));
}

/// `value` has the type of the field.
void StoreValue(const TKESFieldDef& field, TMutableBytes record, const TKESVariant& value) {
    const TBytes data = value.Data();
    // The empty text is NULL too.
    const bool isNull = value.IsNull() || (value.IsStringDataType() && data.size() == CharacterSize(value.DataType()));
    if (!isNull) {
        const TMutableBytes stored = field.MutableDataIn(record);
        if (data.size() > stored.size()) throw EKESException(20056, "Buffer size exceeded");
        CopyAndPad(data, stored);
    }
    SetFieldNull(field, record, isNull);
}

void SetTextData(const TKESFieldDef& field, TBytes data, TMutableBytes record) {
    const TBytes text = TextBytes(field.BaseFieldType, data);
    const std::size_t room = field.MemoryDataSize - CharacterSize(field.BaseFieldType);
    if (!text.empty()) CopyAndPad(text.first(std::min(text.size(), room)), field.MutableDataIn(record));
    SetFieldNull(field, record, text.empty());
}

}  // namespace

void ClearRecord(const TKESFieldDefs& fieldDefs, TMutableBytes record) {
    const int bitmapSize = fieldDefs.NullBitmapSize();
    std::fill_n(record.begin(), bitmapSize, std::byte{0xFF});
    Zero(record.first(fieldDefs.GetMemoryRecordBufferSize()).subspan(bitmapSize));
}

void GetRecordFieldValue(const TKESFieldDef& field, TBytes record, TKESVariant& value) {
    if (IsFieldNull(field, record)) {
        value.Clear();
    } else {
        value.SetData(field.DataIn(record), field.BaseFieldType);
    }
}

void SetRecordFieldValue(const TKESFieldDef& field, TMutableBytes record, const TKESVariant& value) {
    if (value.IsNull() || value.DataType() == field.BaseFieldType) return StoreValue(field, record, value);
    TKESVariant converted;
    converted.Link(value);
    converted.Cast(field.BaseFieldType);
    StoreValue(field, record, converted);
}

std::optional<TBytes> GetRecordFieldData(const TKESFieldDef& field, TMutableBytes data, TBytes record) {
    if (IsFieldNull(field, record)) return std::nullopt;
    if (data.empty() || field.IsBLOB()) return data;

    const TBytes stored = field.DataIn(record);
    if (IsIntegerFieldType(field.BaseFieldType)) {
        StoreInteger(DatasetIntegerType(field.AdvancedFieldType), data, LoadInteger(field.BaseFieldType, stored));
    } else if (field.BaseFieldType == bftSingle || field.BaseFieldType == bftExtended) {
        StoreFloat(bftDouble, data, LoadFloat(field.BaseFieldType, stored));
    } else if (stored.size() >= data.size()) {
        return stored.first(data.size());
    } else {
        platform::CopyBytes(stored, data);
    }
    return data;
}

void SetRecordFieldData(const TKESFieldDef& field, TBytes data, TMutableBytes record) {
    if (data.empty()) return SetFieldNull(field, record);
    if (IsStringFieldType(field.BaseFieldType)) return SetTextData(field, data, record);
    if (field.IsBLOB()) return;

    const TMutableBytes stored = field.MutableDataIn(record);
    if (IsIntegerFieldType(field.BaseFieldType)) {
        StoreInteger(field.BaseFieldType, stored, LoadInteger(DatasetIntegerType(field.AdvancedFieldType), data));
    } else if (field.BaseFieldType == bftSingle || field.BaseFieldType == bftExtended) {
        StoreFloat(field.BaseFieldType, stored, LoadFloat(bftDouble, data));
    } else {
        CopyAndPad(data, stored);
    }
    SetFieldNull(field, record, false);
}

void ClearStringFieldsGarbage(const TKESFieldDefs& fieldDefs, TMutableBytes record) {
    for (const TKESFieldDef& field : fieldDefs) {
        if (!IsStringFieldType(field.BaseFieldType)) continue;
        const TMutableBytes stored = field.MutableDataIn(record);
        Zero(IsFieldNull(field, record) ? stored : stored.subspan(TextBytes(field.BaseFieldType, stored).size()));
    }
}

}  // namespace kes
