#include "engine/foundation/schema/field_defs.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/schema/stream_forms.hpp"
#include "engine/foundation/stream.hpp"

// The stream form is a 4-byte count and, for each field, its name and object id, then:
//
//     size
//     1     BaseFieldType
//     1     AdvancedFieldType
//     4     FieldSize
//     1     BLOBCompressionAlgorithm  }
//     1     BLOBCompressionMode       } BLOB fields only
//     4     BLOBBlockSize             }
//     8     AutoincIncrement
//     8     AutoincInitialValue
//     8     AutoincMinValue
//     8     AutoincMaxValue
//     1     AutoincCycled
//     ...   DefaultValue

namespace kes {

using platform::TStream;

namespace {

/// Far beyond any record that can be stored, and low enough that no size or offset overflows.
constexpr int MaxFieldSize = 1 << 28;
constexpr int MaxRecordSize = 1 << 30;

[[noreturn]] void RaiseUnsupportedType(int errorCode, std::string_view sqlName) {
    throw EKESException(errorCode, "Unsupported data type '%s'", sqlName);
}

void WriteField(const TKESFieldDef& field, TStream& stream) {
    WriteMetaObject(field, stream);
    WriteValueToStream<TKESBaseFieldType>(field.BaseFieldType, stream, 10170);
    WriteValueToStream<TKESAdvancedFieldType>(field.AdvancedFieldType, stream, 10171);
    WriteValueToStream<std::int32_t>(field.FieldSize, stream, 10172);
    if (field.IsBLOB()) {
        WriteValueToStream<TKESCompressionAlgorithm>(field.BLOBCompressionAlgorithm, stream, 10175);
        WriteValueToStream<std::uint8_t>(field.BLOBCompressionMode, stream, 10176);
        WriteValueToStream<std::int32_t>(field.BLOBBlockSize, stream, 10177);
    }
    WriteValueToStream<std::int64_t>(field.AutoincIncrement, stream, 30412);
    WriteValueToStream<std::int64_t>(field.AutoincInitialValue, stream, 30413);
    WriteValueToStream<std::int64_t>(field.AutoincMinValue, stream, 30414);
    WriteValueToStream<std::int64_t>(field.AutoincMaxValue, stream, 30415);
    WriteFlag(field.AutoincCycled, stream, 30416);
    field.DefaultValue.SaveToStream(stream);
}

TKESFieldDef ReadField(TStream& stream) {
    TKESFieldDef field{ReadMetaObject(stream)};
    const auto baseType = ReadValueInRange<TKESBaseFieldType>(stream, 10187, bftChar, bftVarBytes);
    const auto type = ReadValueInRange<TKESAdvancedFieldType>(stream, 10188, aftChar, aftGuid);
    if (AdvancedFieldTypeToBaseFieldType(type) != baseType) RaiseReadError(stream, 10188, stream.Position() - 1, 1, 0);
    field.SetFieldDefDataType(type, ReadValueInRange<std::int32_t>(stream, 10189, 0, MaxFieldSize));
    if (field.IsBLOB()) {
        field.BLOBCompressionAlgorithm = ReadValueInRange<TKESCompressionAlgorithm>(stream, 10192, acaNone, acaPPM);
        field.BLOBCompressionMode = ReadValueFromStream<std::uint8_t>(stream, 10193);
        field.BLOBBlockSize =
            ReadValueInRange<std::int32_t>(stream, 10194, 0, std::numeric_limits<std::int32_t>::max());
    }
    field.AutoincIncrement = ReadValueFromStream<std::int64_t>(stream, 30407);
    field.AutoincInitialValue = ReadValueFromStream<std::int64_t>(stream, 30408);
    field.AutoincMinValue = ReadValueFromStream<std::int64_t>(stream, 30409);
    field.AutoincMaxValue = ReadValueFromStream<std::int64_t>(stream, 30410);
    field.AutoincCycled = ReadFlag(stream, 30411);
    field.DefaultValue.LoadFromStream(stream);
    return field;
}

}  // namespace

void TKESFieldDef::SetFieldDefDataType(TKESAdvancedFieldType type, int fieldSize) {
    const TKESBaseFieldType baseType = AdvancedFieldTypeToBaseFieldType(type);
    if (baseType == bftUnknown || fieldSize < 0 || fieldSize > MaxFieldSize) {
        RaiseUnsupportedType(30007, AdvancedFieldTypeToSQLName(type));
    }
    BaseFieldType = baseType;
    AdvancedFieldType = type;
    FieldSize = fieldSize;
    MemoryDataSize = GetFieldDataSize(baseType, fieldSize);
    DiskDataSize = IsBLOB() ? static_cast<int>(TKESPageItemID::StoredSize) : MemoryDataSize;
}

void TKESFieldDef::SetFieldDefDataType(TKESBaseFieldType type, int fieldSize) {
    const TKESAdvancedFieldType advancedType = BaseFieldTypeToAdvancedFieldType(type);
    if (advancedType == aftUnknown) RaiseUnsupportedType(30008, BaseFieldTypeToSQLName(type));
    SetFieldDefDataType(advancedType, fieldSize);
}

TKESFieldDef& TKESFieldDefs::AddField(std::string name, TKESAdvancedFieldType type, int fieldSize) {
    TKESFieldDef field{{.Name = std::move(name)}};
    field.SetFieldDefDataType(type, fieldSize);
    return Add(std::move(field));
}

void TKESFieldDefs::RecalcFieldOffsets() {
    int memoryOffset = NullBitmapSize();
    int diskOffset = NullBitmapSize();
    int fieldNo = 0;
    for (TKESFieldDef& field : *this) {
        if (field.MemoryDataSize > MaxRecordSize - memoryOffset) {
            RaiseUnsupportedType(30007, AdvancedFieldTypeToSQLName(field.AdvancedFieldType));
        }
        field.FieldNoReference = fieldNo++;
        field.MemoryOffset = std::exchange(memoryOffset, memoryOffset + field.MemoryDataSize);
        field.DiskOffset = std::exchange(diskOffset, diskOffset + field.DiskDataSize);
    }
}

int TKESFieldDefs::GetMemoryRecordBufferSize() const {
    int size = NullBitmapSize();
    for (const TKESFieldDef& field : *this) size += field.MemoryDataSize;
    return size;
}

int TKESFieldDefs::GetDiskRecordBufferSize() const {
    int size = NullBitmapSize();
    for (const TKESFieldDef& field : *this) size += field.DiskDataSize;
    return size;
}

void TKESFieldDefs::LoadFromStream(TStream& stream) {
    Clear();
    std::int64_t dataSize = 0;
    for (int left = ReadCount(stream, 10159); left > 0; --left) {
        dataSize += Add(ReadField(stream)).MemoryDataSize;
        if (NullBitmapSize() + dataSize > MaxRecordSize) RaiseReadError(stream, 10189, stream.Position(), dataSize, 0);
    }
    RecalcFieldOffsets();
}

void TKESFieldDefs::SaveToStream(TStream& stream) const {
    WriteValueToStream<std::int32_t>(Count(), stream, 10158);
    for (const TKESFieldDef& field : *this) WriteField(field, stream);
}

}  // namespace kes
