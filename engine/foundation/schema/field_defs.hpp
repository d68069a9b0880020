#pragma once

#include <cstdint>
#include <limits>

#include "engine/foundation/compression_algorithm.hpp"
#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/values/field_types.hpp"
#include "engine/foundation/values/variant.hpp"
#include "platform/base/bytes.hpp"
#include "platform/base/stream.hpp"

namespace kes {

inline constexpr int DefaultBLOBBlockSize = 102400;

/// One column.
struct TKESFieldDef : TKESMetaObjectDef {
    /// Sets both types, the declared size and the data sizes. Raises 30007 for a type that no column can have, or a
    /// size that no record can hold; nothing changes then.
    void SetFieldDefDataType(TKESAdvancedFieldType type, int fieldSize = 0);
    /// The same with the plainest column type that has this physical type; raises 30008.
    void SetFieldDefDataType(TKESBaseFieldType type, int fieldSize = 0);

    bool IsBLOB() const { return IsBLOBFieldType(BaseFieldType); }
    bool IsAutoinc() const { return IsAutoincAdvancedFieldType(AdvancedFieldType); }

    /// The bytes of this field in a memory record.
    platform::TBytes DataIn(platform::TBytes record) const { return record.subspan(MemoryOffset, MemoryDataSize); }
    platform::TMutableBytes MutableDataIn(platform::TMutableBytes record) const {
        return record.subspan(MemoryOffset, MemoryDataSize);
    }

    TKESBaseFieldType BaseFieldType = bftUnknown;
    TKESAdvancedFieldType AdvancedFieldType = aftUnknown;
    /// Characters or bytes, for the types that take a size.
    int FieldSize = 0;

    int DiskDataSize = 0;
    int MemoryDataSize = 0;
    /// These three are set by TKESFieldDefs::RecalcFieldOffsets.
    int DiskOffset = 0;
    int MemoryOffset = 0;
    /// The physical number of the field, which is that of its null bit. A projection keeps it.
    int FieldNoReference = 0;

    /// NULL for none. A text may be an expression, which is then evaluated for each new record.
    TKESVariant DefaultValue{bftUnknown};

    TKESCompressionAlgorithm BLOBCompressionAlgorithm = acaNone;
    std::uint8_t BLOBCompressionMode = 0;
    int BLOBBlockSize = DefaultBLOBBlockSize;

    std::int64_t AutoincIncrement = 1;
    /// The first value handed out is this one plus the increment.
    std::int64_t AutoincInitialValue = 0;
    /// Where a cycled sequence starts again.
    std::int64_t AutoincMinValue = 0;
    /// 0 for no bound.
    std::int64_t AutoincMaxValue = std::numeric_limits<std::int64_t>::max();
    bool AutoincCycled = false;
};

/// The columns of a table. A record is a null bitmap (a set bit means NULL) and then the fields in order, without
/// gaps. Its two forms differ only in BLOB fields, which take 10 bytes in memory and 6 on disk.
class TKESFieldDefs : public TKESMetaObjectDefs<TKESFieldDef> {
public:
    /// Appends a column of that name and type.
    TKESFieldDef& AddField(std::string name, TKESAdvancedFieldType type, int fieldSize = 0);

    /// Numbers the fields and lays them out. Raises 30007 when the record would be too large to address.
    void RecalcFieldOffsets();
    int NullBitmapSize() const { return (Count() + 7) / 8; }
    int GetMemoryRecordBufferSize() const;
    int GetDiskRecordBufferSize() const;

    /// Replaces the list and lays it out. A damaged form raises the read code of the item at fault.
    void LoadFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream) const;
};

}  // namespace kes
