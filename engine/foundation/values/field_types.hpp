#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dataset/field_type.hpp"

namespace kes {

/// The physical type of a value, which fixes how it lies in memory and on disk. Files store the numbers.
enum TKESBaseFieldType : std::uint8_t {
    bftUnknown,
    bftChar,         ///< ANSI text with a terminating zero
    bftWideChar,     ///< UTF-16 text with a terminating zero unit
    bftVarchar,      ///< as bftChar
    bftWideVarchar,  ///< as bftWideChar
    bftSignedInt8,
    bftSignedInt16,
    bftSignedInt32,
    bftSignedInt64,
    bftUnsignedInt8,
    bftUnsignedInt16,
    bftUnsignedInt32,
    bftSingle,
    bftDouble,
    bftExtended,  ///< 80-bit float, 10 bytes
    bftDate,      ///< 32-bit day number
    bftTime,      ///< 32-bit milliseconds since midnight
    bftDateTime,  ///< day number, then milliseconds
    bftBlob,
    bftClob,      ///< ANSI text large object
    bftWideClob,  ///< UTF-16 text large object
    bftLogical,   ///< 16 bits: 0 is false, true is written as 0xFFFF
    bftCurrency,  ///< a double
    bftBytes,
    bftVarBytes,
    bftBFile,
};

/// The type of a column, as a table definition or a statement names it. Files store the numbers.
enum TKESAdvancedFieldType : std::uint8_t {
    aftUnknown,
    aftChar,
    aftString,
    aftWideChar,
    aftWideString,
    aftShortint,
    aftSmallint,
    aftInteger,
    aftLargeint,
    aftByte,
    aftWord,
    aftCardinal,
    aftAutoInc,
    aftAutoIncShortint,
    aftAutoIncSmallint,
    aftAutoIncInteger,
    aftAutoIncLargeint,
    aftAutoIncByte,
    aftAutoIncWord,
    aftAutoIncCardinal,
    aftSingle,
    aftDouble,
    aftExtended,
    aftBoolean,
    aftCurrency,
    aftDate,
    aftTime,
    aftDateTime,
    aftTimeStamp,
    aftBytes,
    aftVarBytes,
    aftBlob,
    aftGraphic,
    aftMemo,
    aftFormattedMemo,
    aftWideMemo,
    aftGuid,
};

/// bftUnknown for aftUnknown.
TKESBaseFieldType AdvancedFieldTypeToBaseFieldType(TKESAdvancedFieldType type);
/// The plainest column type with that physical type, or aftUnknown.
TKESAdvancedFieldType BaseFieldTypeToAdvancedFieldType(TKESBaseFieldType type);
/// Raises 30289 for a dataset type that no column can have.
TKESAdvancedFieldType FieldTypeToAdvancedFieldType(platform::TFieldType type);
/// The type under which a dataset shows such a column, or ftUnknown.
platform::TFieldType AdvancedFieldTypeToFieldType(TKESAdvancedFieldType type);
/// The type's canonical SQL name, or "Unknown".
std::string_view AdvancedFieldTypeToSQLName(TKESAdvancedFieldType type);
std::string_view BaseFieldTypeToSQLName(TKESBaseFieldType type);
/// The type that an SQL name stands for in any letter case, or aftUnknown.
TKESAdvancedFieldType SQLNameToAdvancedFieldType(std::string_view name);

/// The bytes that a column of the type takes in a record buffer; size is its declared size in characters or bytes.
/// Raises 30050 for bftUnknown and bftBFile.
int GetFieldDataSize(TKESBaseFieldType type, int size = 0);

constexpr bool IsStringFieldType(TKESBaseFieldType type) {
    return type >= bftChar && type <= bftWideVarchar;
}
constexpr bool IsAnsiStringFieldType(TKESBaseFieldType type) {
    return type == bftChar || type == bftVarchar;
}
constexpr bool IsWideStringFieldType(TKESBaseFieldType type) {
    return type == bftWideChar || type == bftWideVarchar;
}
constexpr bool IsIntegerFieldType(TKESBaseFieldType type) {
    return type >= bftSignedInt8 && type <= bftUnsignedInt32;
}
/// Currency is held as a float, so it counts as one.
constexpr bool IsFloatFieldType(TKESBaseFieldType type) {
    return (type >= bftSingle && type <= bftExtended) || type == bftCurrency;
}
constexpr bool IsNumericFieldType(TKESBaseFieldType type) {
    return IsIntegerFieldType(type) || IsFloatFieldType(type);
}
constexpr bool IsDateTimeFieldType(TKESBaseFieldType type) {
    return type >= bftDate && type <= bftDateTime;
}
constexpr bool IsBLOBFieldType(TKESBaseFieldType type) {
    return type >= bftBlob && type <= bftWideClob;
}

constexpr bool IsStringAdvancedFieldType(TKESAdvancedFieldType type) {
    return (type >= aftChar && type <= aftWideString) || type == aftGuid;
}
constexpr bool IsWideStringAdvancedFieldType(TKESAdvancedFieldType type) {
    return type == aftWideChar || type == aftWideString;
}
constexpr bool IsBytesAdvancedFieldType(TKESAdvancedFieldType type) {
    return type == aftBytes || type == aftVarBytes;
}
constexpr bool IsAutoincAdvancedFieldType(TKESAdvancedFieldType type) {
    return type >= aftAutoInc && type <= aftAutoIncCardinal;
}
constexpr bool IsNumericAdvancedFieldType(TKESAdvancedFieldType type) {
    return (type >= aftShortint && type <= aftExtended) || type == aftCurrency;
}
constexpr bool IsDateTimeAdvancedFieldType(TKESAdvancedFieldType type) {
    return type >= aftDate && type <= aftTimeStamp;
}
constexpr bool IsBLOBAdvancedFieldType(TKESAdvancedFieldType type) {
    return type >= aftBlob && type <= aftWideMemo;
}
/// Whether a column of the type is declared with a size.
constexpr bool IsSizedAdvancedFieldType(TKESAdvancedFieldType type) {
    return (type >= aftChar && type <= aftWideString) || IsBytesAdvancedFieldType(type);
}
/// Whether the type may be the target of a CAST and a column of a UNION.
constexpr bool IsScalarAdvancedFieldType(TKESAdvancedFieldType type) {
    return (type >= aftChar && type <= aftTimeStamp) || (type >= aftMemo && type <= aftWideMemo);
}

/// The type that holds the negative of every value of `type`: the next wider signed one for an unsigned integer.
constexpr TKESBaseFieldType NegatedFieldType(TKESBaseFieldType type) {
    switch (type) {
        case bftUnsignedInt8: return bftSignedInt16;
        case bftUnsignedInt16: return bftSignedInt32;
        case bftUnsignedInt32: return bftSignedInt64;
        default: return type;
    }
}

/// What a text and a date or time are combined as: arithmetic takes the text, a comparison the date.
enum class TKESPreferredType : std::uint8_t { Text, DateTime };

/// The type in which two values are combined or compared, or bftUnknown when there is none. The order of the
/// arguments matters only between a float and currency, where the second wins.
TKESBaseFieldType GetCompatibleBaseFieldType(TKESBaseFieldType type1, TKESBaseFieldType type2,
                                             TKESPreferredType preferred = TKESPreferredType::Text);
/// The same for column types; one of the two arguments where it has the common physical type.
TKESAdvancedFieldType GetCompatibleAdvancedFieldType(TKESAdvancedFieldType type1, TKESAdvancedFieldType type2,
                                                     TKESPreferredType preferred = TKESPreferredType::Text);

}  // namespace kes
