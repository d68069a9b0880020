#include "engine/foundation/values/field_types.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {
namespace {

struct TSQLFieldType {
    std::string_view SqlName;
    TKESAdvancedFieldType AdvancedFieldType;
    TKESBaseFieldType BaseFieldType;
    platform::TFieldType FieldType;
};

// The first row that fits a question answers it, so the order decides the canonical names and the preferred types.
constexpr TSQLFieldType SQLFieldTypes[] = {
    {"CHAR", aftChar, bftChar, platform::ftFixedChar},
    {"FIXEDCHAR", aftChar, bftChar, platform::ftFixedChar},
    {"STRING", aftString, bftVarchar, platform::ftString},
    {"VARCHAR", aftString, bftVarchar, platform::ftString},
    {"VARCHAR2", aftString, bftVarchar, platform::ftString},
    {"WIDECHAR", aftWideChar, bftWideChar, platform::ftWideString},
    {"FIXEDWIDECHAR", aftWideChar, bftWideChar, platform::ftWideString},
    {"WIDESTRING", aftWideString, bftWideVarchar, platform::ftWideString},
    {"WIDEVARCHAR", aftWideString, bftWideVarchar, platform::ftWideString},
    {"SMALLINT", aftSmallint, bftSignedInt16, platform::ftSmallint},
    {"SIGNEDINT16", aftSmallint, bftSignedInt16, platform::ftSmallint},
    {"SHORTINT", aftShortint, bftSignedInt8, platform::ftSmallint},
    {"SIGNEDINT8", aftShortint, bftSignedInt8, platform::ftSmallint},
    {"INTEGER", aftInteger, bftSignedInt32, platform::ftInteger},
    {"SIGNEDINT32", aftInteger, bftSignedInt32, platform::ftInteger},
    {"LARGEINT", aftLargeint, bftSignedInt64, platform::ftLargeint},
    {"INT64", aftLargeint, bftSignedInt64, platform::ftLargeint},
    {"SIGNEDINT64", aftLargeint, bftSignedInt64, platform::ftLargeint},
    {"WORD", aftWord, bftUnsignedInt16, platform::ftWord},
    {"UNSIGNEDINT16", aftWord, bftUnsignedInt16, platform::ftWord},
    {"BYTE", aftByte, bftUnsignedInt8, platform::ftWord},
    {"UNSIGNEDINT8", aftByte, bftUnsignedInt8, platform::ftWord},
    {"CARDINAL", aftCardinal, bftUnsignedInt32, platform::ftLargeint},
    {"UNSIGNEDINT32", aftCardinal, bftUnsignedInt32, platform::ftLargeint},
    {"AUTOINC", aftAutoInc, bftSignedInt32, platform::ftAutoInc},
    {"AUTOINCSHORTINT", aftAutoIncShortint, bftSignedInt8, platform::ftAutoInc},
    {"AUTOINCSMALLINT", aftAutoIncSmallint, bftSignedInt16, platform::ftAutoInc},
    {"AUTOINCINTEGER", aftAutoIncInteger, bftSignedInt32, platform::ftAutoInc},
    {"AUTOINCLARGEINT", aftAutoIncLargeint, bftSignedInt64, platform::ftLargeint},
    {"AUTOINCBYTE", aftAutoIncByte, bftUnsignedInt8, platform::ftAutoInc},
    {"AUTOINCWORD", aftAutoIncWord, bftUnsignedInt16, platform::ftAutoInc},
    {"AUTOINCCARDINAL", aftAutoIncCardinal, bftUnsignedInt32, platform::ftAutoInc},
    {"FLOAT", aftDouble, bftDouble, platform::ftFloat},
    {"FLOAT", aftDouble, bftDouble, platform::ftBCD},
    {"SINGLE", aftSingle, bftSingle, platform::ftFloat},
    {"DOUBLE", aftDouble, bftDouble, platform::ftFloat},
    {"EXTENDED", aftExtended, bftExtended, platform::ftFloat},
    {"LOGICAL", aftBoolean, bftLogical, platform::ftBoolean},
    {"BOOLEAN", aftBoolean, bftLogical, platform::ftBoolean},
    {"BOOL", aftBoolean, bftLogical, platform::ftBoolean},
    {"BIT", aftBoolean, bftLogical, platform::ftBoolean},
    {"CURRENCY", aftCurrency, bftCurrency, platform::ftCurrency},
    {"MONEY", aftCurrency, bftCurrency, platform::ftCurrency},
    {"DATE", aftDate, bftDate, platform::ftDate},
    {"TIME", aftTime, bftTime, platform::ftTime},
    {"DATETIME", aftDateTime, bftDateTime, platform::ftDateTime},
    {"TIMESTAMP", aftTimeStamp, bftDateTime, platform::ftTimeStamp},
    {"BYTES", aftBytes, bftBytes, platform::ftBytes},
    {"VARBYTES", aftVarBytes, bftVarBytes, platform::ftVarBytes},
    {"BLOB", aftBlob, bftBlob, platform::ftBlob},
    {"BLOB", aftBlob, bftBlob, platform::ftParadoxOle},
    {"BLOB", aftBlob, bftBlob, platform::ftTypedBinary},
    {"BLOB", aftBlob, bftBlob, platform::ftDBaseOle},
    {"BLOB", aftBlob, bftBlob, platform::ftOraBlob},
    {"BLOB", aftBlob, bftBlob, platform::ftOraClob},
    {"GRAPHIC", aftGraphic, bftBlob, platform::ftGraphic},
    {"MEMO", aftMemo, bftClob, platform::ftMemo},
    {"CLOB", aftMemo, bftClob, platform::ftMemo},
    {"FORMATTEDMEMO", aftFormattedMemo, bftClob, platform::ftFmtMemo},
    {"WIDEMEMO", aftWideMemo, bftWideClob, platform::ftWideMemo},
    {"WIDECLOB", aftWideMemo, bftWideClob, platform::ftWideMemo},
    {"GUID", aftGuid, bftChar, platform::ftGuid},
};

constexpr TSQLFieldType UnknownType = {"Unknown", aftUnknown, bftUnknown, platform::ftUnknown};

/// For every value of a one-byte type, the first row that has it in `column`.
template <class TType>
constexpr std::array<const TSQLFieldType*, 256> FirstRows(TType TSQLFieldType::*column) {
    std::array<const TSQLFieldType*, 256> rows{};
    rows.fill(&UnknownType);
    for (auto row = std::rbegin(SQLFieldTypes); row != std::rend(SQLFieldTypes); ++row) rows[(*row).*column] = &*row;
    return rows;
}

constexpr auto RowByAdvancedType = FirstRows(&TSQLFieldType::AdvancedFieldType);
constexpr auto RowByBaseType = FirstRows(&TSQLFieldType::BaseFieldType);
constexpr auto RowByFieldType = FirstRows(&TSQLFieldType::FieldType);

constexpr bool IsTextObject(TKESBaseFieldType type) {
    return type == bftClob || type == bftWideClob;
}

/// `text` is of a string type; `other` is anything that can be combined at all.
TKESBaseFieldType CommonTypeWithText(TKESBaseFieldType text, TKESBaseFieldType other) {
    if (other == bftWideClob && IsAnsiStringFieldType(text)) return text == bftChar ? bftWideChar : bftWideVarchar;
    if (!IsStringFieldType(other)) return text;
    if (IsWideStringFieldType(text) != IsWideStringFieldType(other)) return IsWideStringFieldType(text) ? text : other;
    return std::max(text, other);
}

TKESBaseFieldType CommonNumericType(TKESBaseFieldType type1, TKESBaseFieldType type2) {
    if (type1 == bftCurrency && IsFloatFieldType(type2)) return type2;
    // Within the signed integers, the unsigned ones and the floats the numbers of the types rise with their widths.
    const auto [lower, higher] = std::minmax(type1, type2);
    const bool mixesSigns = NegatedFieldType(lower) == lower && NegatedFieldType(higher) != higher;
    return mixesSigns ? std::max(lower, NegatedFieldType(higher)) : higher;
}

}  // namespace

TKESBaseFieldType AdvancedFieldTypeToBaseFieldType(TKESAdvancedFieldType type) {
    return RowByAdvancedType[type]->BaseFieldType;
}

TKESAdvancedFieldType BaseFieldTypeToAdvancedFieldType(TKESBaseFieldType type) {
    return RowByBaseType[type]->AdvancedFieldType;
}

TKESAdvancedFieldType FieldTypeToAdvancedFieldType(platform::TFieldType type) {
    const TKESAdvancedFieldType result = RowByFieldType[type]->AdvancedFieldType;
    if (result == aftUnknown) throw EKESException(30289, "Unknown DataType: '%s'", std::to_string(type));
    return result;
}

platform::TFieldType AdvancedFieldTypeToFieldType(TKESAdvancedFieldType type) {
    return RowByAdvancedType[type]->FieldType;
}

std::string_view AdvancedFieldTypeToSQLName(TKESAdvancedFieldType type) {
    return RowByAdvancedType[type]->SqlName;
}

std::string_view BaseFieldTypeToSQLName(TKESBaseFieldType type) {
    return RowByBaseType[type]->SqlName;
}

TKESAdvancedFieldType SQLNameToAdvancedFieldType(std::string_view name) {
    for (const TSQLFieldType& row : SQLFieldTypes) {
        if (platform::SameAsciiText(row.SqlName, name)) return row.AdvancedFieldType;
    }
    return aftUnknown;
}

int GetFieldDataSize(TKESBaseFieldType type, int size) {
    switch (type) {
        case bftChar:
        case bftVarchar:
        case bftBytes:
        case bftVarBytes: return size + 1;
        case bftWideChar:
        case bftWideVarchar: return (size + 1) * 2;
        case bftSignedInt8:
        case bftUnsignedInt8: return 1;
        case bftSignedInt16:
        case bftUnsignedInt16:
        case bftLogical: return 2;
        case bftSignedInt32:
        case bftUnsignedInt32:
        case bftSingle:
        case bftDate:
        case bftTime: return 4;
        case bftSignedInt64:
        case bftDouble:
        case bftCurrency:
        case bftDateTime: return 8;
        case bftExtended:
        case bftBlob:
        case bftClob:
        case bftWideClob: return 10;
        default: throw EKESException(30050, "Unknown DataType: '%s'", BaseFieldTypeToSQLName(type));
    }
}

TKESBaseFieldType GetCompatibleBaseFieldType(TKESBaseFieldType type1, TKESBaseFieldType type2,
                                             TKESPreferredType preferred) {
    if (IsNumericFieldType(type1) && IsNumericFieldType(type2)) return CommonNumericType(type1, type2);
    const auto combines = [](TKESBaseFieldType type) {
        return type != bftUnknown && type != bftBlob && type < bftBytes;
    };
    if (!combines(type1) || !combines(type2)) return bftUnknown;

    // From here on the order of the arguments does not matter. The types are numbered texts first, then numbers, dates
    // and times, large objects, truth values and currency.
    const auto [lower, higher] = std::minmax(type1, type2);
    if (IsStringFieldType(lower)) {
        const bool dateWins = preferred == TKESPreferredType::DateTime && IsDateTimeFieldType(higher);
        return dateWins ? higher : CommonTypeWithText(lower, higher);
    }
    if (IsTextObject(lower) && IsTextObject(higher)) return higher == bftClob ? bftChar : bftWideChar;
    if (IsDateTimeFieldType(higher)) return IsDateTimeFieldType(lower) && lower != higher ? bftDateTime : higher;
    if (higher == bftLogical && (lower == bftLogical || IsNumericFieldType(lower))) return lower;
    return bftUnknown;
}

TKESAdvancedFieldType GetCompatibleAdvancedFieldType(TKESAdvancedFieldType type1, TKESAdvancedFieldType type2,
                                                     TKESPreferredType preferred) {
    const TKESBaseFieldType base1 = AdvancedFieldTypeToBaseFieldType(type1);
    const TKESBaseFieldType base2 = AdvancedFieldTypeToBaseFieldType(type2);
    const TKESBaseFieldType common = GetCompatibleBaseFieldType(base1, base2, preferred);
    if (common == base1) return type1;
    return common == base2 ? type2 : BaseFieldTypeToAdvancedFieldType(common);
}

}  // namespace kes
