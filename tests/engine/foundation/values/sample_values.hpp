#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/values/variant.hpp"
#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"
#include "tests/support/bytes.hpp"

namespace kes {

/// An integer, a day number or milliseconds.
inline TKESVariant Whole(TKESBaseFieldType type, std::int64_t number) {
    TKESVariant value(type);
    value.SetAsInt64(number);
    return value;
}

inline TKESVariant Int(std::int32_t number) {
    return Whole(bftSignedInt32, number);
}

inline TKESVariant Float(long double number, TKESBaseFieldType type = bftDouble) {
    TKESVariant value(type);
    value.SetAsExtended(number);
    return value;
}

inline TKESVariant Moment(std::int32_t date, std::int32_t time) {
    TKESVariant value;
    value.SetAsKESDateTime({date, time});
    return value;
}

inline TKESVariant Truth(bool truth) {
    return Whole(bftLogical, truth ? 1 : 0);
}

/// A text or a text large object.
inline TKESVariant Text(std::string_view utf8, TKESBaseFieldType type = bftVarchar) {
    TKESVariant value;
    if (CharacterSize(type) == sizeof(char16_t)) {
        value.SetData(platform::BytesOf(platform::ToWide(utf8)), type);
    } else {
        value.SetData(platform::BytesOf(platform::ToAnsi(utf8)), type);
    }
    return value;
}

inline TKESVariant Wide(std::string_view utf8) {
    return Text(utf8, bftWideVarchar);
}

inline TKESVariant Raw(TKESBaseFieldType type, std::string_view hex) {
    TKESVariant value;
    value.SetData(test::FromHex(hex), type);
    return value;
}

/// The type and the value, read without a conversion: "INTEGER 5", "DATETIME 10+500", "STRING NULL".
inline std::string Shown(const TKESVariant& value) {
    const TKESBaseFieldType type = value.DataType();
    const std::string name = std::string(BaseFieldTypeToSQLName(type)) + " ";
    if (value.IsNull()) return name + "NULL";
    if (value.IsStringDataType()) return name + value.AsString();
    if (IsFloatFieldType(type)) return name + platform::FloatToStr(LoadFloat(type, value.Data()), '.');
    if (type == bftDateTime) {
        return name +
               platform::Format("%d+%d", TKESDateTime::Load(value.Data()).Date, TKESDateTime::Load(value.Data()).Time);
    }
    if (IsIntegerFieldType(type) || IsDateTimeFieldType(type)) {
        return name + std::to_string(LoadInteger(type, value.Data()));
    }
    return name + test::ToHex(value.Data());
}

}  // namespace kes
