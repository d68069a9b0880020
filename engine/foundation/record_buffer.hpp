#pragma once

#include <optional>

#include "engine/foundation/bits_array.hpp"
#include "engine/foundation/schema/field_defs.hpp"
#include "platform/base/bytes.hpp"

// Reading and writing one field of a memory record. `field` is a definition of the record's table, projected or not.
// The content of a BLOB field is not in the record and is reached through the cursor.

namespace kes {

inline bool IsFieldNull(const TKESFieldDef& field, platform::TBytes record) {
    return GetBufferBit(field.FieldNoReference, record);
}

/// Leaves the bytes of the value alone.
inline void SetFieldNull(const TKESFieldDef& field, platform::TMutableBytes record, bool isNull = true) {
    SetBufferBit(isNull, field.FieldNoReference, record);
}

/// Makes every field NULL and zeroes the values. Bytes behind the record stay.
void ClearRecord(const TKESFieldDefs& fieldDefs, platform::TMutableBytes record);

/// Copies the field into `value`; a text ends at its terminator. A NULL field gives a NULL of no type.
void GetRecordFieldValue(const TKESFieldDef& field, platform::TBytes record, TKESVariant& value);
/// Stores `value`, converted to the field's type, and zeroes the rest of the field. A NULL only sets the null bit.
/// When the value does not convert or does not fit (20056), the record stays as it was.
void SetRecordFieldValue(const TKESFieldDef& field, platform::TMutableBytes record, const TKESVariant& value);

/// The field in the form of a dataset field, `data.size()` bytes long, or nothing when it is NULL; with an empty
/// `data`, or for a BLOB, only whether it is NULL. An integer is widened into `data` to the size of its dataset type
/// (2 bytes for ftSmallint and ftWord, 4 for ftInteger and ftAutoInc, 8 for ftLargeint) and a float becomes a double
/// there. Every other value goes as it lies in the record: those bytes of the record themselves, or a copy in `data`
/// when the field is shorter.
std::optional<platform::TBytes> GetRecordFieldData(const TKESFieldDef& field, platform::TMutableBytes data,
                                                   platform::TBytes record);
/// The reverse. Empty `data`, or an empty text, makes the field NULL. A text ends at its terminator or with `data`, and
/// is cut to the field's size.
void SetRecordFieldData(const TKESFieldDef& field, platform::TBytes data, platform::TMutableBytes record);

/// Zeroes the text fields that are NULL and the bytes behind every terminator, so that records compare byte by byte.
void ClearStringFieldsGarbage(const TKESFieldDefs& fieldDefs, platform::TMutableBytes record);

}  // namespace kes
