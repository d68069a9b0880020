#include "engine/foundation/values/conversion.hpp"

#include <cmath>
#include <string>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/date_time.hpp"
#include "engine/foundation/values/memory_form.hpp"
#include "platform/base/date_time_text.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"
#include "platform/base/rounding.hpp"

namespace kes {

using platform::BytesOf;
using platform::MSecsPerDay;
using platform::TBytes;
using platform::TDateTime;

namespace {

bool IsConvertible(TKESBaseFieldType source, TKESBaseFieldType dest) {
    const auto isPlain = [](TKESBaseFieldType type) {
        return IsStringFieldType(type) || IsNumericFieldType(type) || IsDateTimeFieldType(type) || type == bftLogical;
    };
    if (CharacterSize(source) != 0) return isPlain(dest) || dest == bftBlob;
    if (!isPlain(source) || !isPlain(dest)) return false;
    if (source == bftLogical && dest == bftCurrency) return false;
    return !IsDateTimeFieldType(dest) || (source != bftLogical && source != bftCurrency);
}

/// Makes a value of one type out of each kind of source.
class TConverter {
public:
    TConverter(TKESBaseFieldType destType, TKESValueBuffer& result) : FDestType(destType), LResult(result) {}

    void Convert(TBytes source, TKESBaseFieldType sourceType) {
        if (CharacterSize(sourceType) != 0) return FromText(source, sourceType);
        if (sourceType == FDestType) return LResult.Assign(source.first(GetFieldDataSize(sourceType)));
        if (IsIntegerFieldType(sourceType)) return FromInteger(LoadInteger(sourceType, source));
        switch (sourceType) {
            case bftDate: return FromDate(platform::Load<std::int32_t>(source));
            case bftTime: return FromTime(platform::Load<std::int32_t>(source));
            case bftDateTime: return FromDateTime(TKESDateTime::Load(source));
            case bftLogical: return FromLogical(platform::Load<std::uint16_t>(source) != 0);
            case bftCurrency: return FromCurrency(platform::Load<double>(source));
            default: return FromFloat(LoadFloat(sourceType, source));
        }
    }

private:
    void FromText(TBytes source, TKESBaseFieldType sourceType) {
        const std::size_t characterSize = CharacterSize(sourceType);
        const TBytes text = TextBytes(sourceType, source);
        if (FDestType == bftBlob || CharacterSize(FDestType) == characterSize) {
            return LResult.Assign(text, characterSize);
        }
        if (IsWideStringFieldType(FDestType)) return PutWide(platform::AnsiToWide(platform::AnsiOf(text)));
        if (IsAnsiStringFieldType(FDestType)) return PutAnsi(platform::ToAnsi(platform::WideOf(text)));
        Parse(characterSize == 1 ? platform::ToUtf8(platform::AnsiOf(text)) : platform::ToUtf8(platform::WideOf(text)),
              sourceType);
    }

    void Parse(const std::string& text, TKESBaseFieldType sourceType) {
        if (IsIntegerFieldType(FDestType)) return PutInteger(ParseInteger(text, sourceType));
        if (IsDateTimeFieldType(FDestType)) return PutMoment(ParseMoment(text, sourceType));
        if (FDestType == bftLogical) return PutLogical(text == "1" || platform::SameAsciiText(text, "TRUE"));
        if (FDestType == bftCurrency) return PutFloat(platform::StrToCurr(text).ToDouble());
        // Going through a wider type would round twice.
        if (const auto number = FDestType == bftDouble ? platform::TryStrToDouble(text, '.') : std::nullopt) {
            return PutFloat(*number);
        }
        PutFloat(platform::StrToFloat(text, '.'));
    }

    std::int64_t ParseInteger(const std::string& text, TKESBaseFieldType sourceType) const {
        if (FDestType != bftSignedInt64 && FDestType != bftUnsignedInt32) return platform::StrToInt(text);
        // In a large object eight hexadecimal digits are a signed 32-bit number, whatever they go into.
        if (const auto narrow = IsBLOBFieldType(sourceType) ? platform::TryStrToInt(text) : std::nullopt) {
            return *narrow;
        }
        return platform::StrToInt64(text);
    }

    TDateTime ParseMoment(const std::string& text, TKESBaseFieldType sourceType) const {
        if (IsAnsiStringFieldType(sourceType)) {
            auto moment = FDestType == bftTime ? SQLStrToTime(text) : SQLStrToDateTime(text);
            if (!moment && FDestType != bftTime) moment = SQLStrToDate(text);
            if (moment) return *moment;
        }
        if (FDestType == bftDate) return platform::StrToDate(text);
        return FDestType == bftTime ? platform::StrToTime(text) : platform::StrToDateTime(text);
    }

    void FromInteger(std::int64_t value) {
        if (IsStringFieldType(FDestType)) return PutText(std::to_string(value));
        if (IsFloatFieldType(FDestType)) return PutFloat(value);
        if (FDestType == bftDateTime) return PutDateTime({static_cast<std::int32_t>(value), 0});
        if (FDestType == bftLogical) return PutLogical(value != 0);
        PutInteger(value);
    }

    void FromFloat(long double value) {
        if (IsStringFieldType(FDestType)) return PutText(platform::FloatToStr(value));
        if (IsFloatFieldType(FDestType)) return PutFloat(value);
        if (FDestType == bftLogical) return PutLogical(value != 0);
        const std::int64_t whole = platform::Trunc(value);
        if (FDestType != bftDateTime) return PutInteger(FDestType == bftTime ? whole % MSecsPerDay : whole);
        PutDateTime({static_cast<std::int32_t>(whole), static_cast<std::int32_t>((value - whole) * MSecsPerDay)});
    }

    void FromCurrency(double value) {
        if (IsStringFieldType(FDestType)) return PutText(platform::CurrToStr(platform::TCurrency::FromFloat(value)));
        FromFloat(value);
    }

    void FromLogical(bool value) {
        if (IsStringFieldType(FDestType)) return PutText(value ? "True" : "False");
        FromInteger(value ? 1 : 0);
    }

    void FromDate(std::int32_t date) {
        if (IsStringFieldType(FDestType)) {
            return PutText(date == NoDate ? "" : platform::DateToStr(KESDateToDateTime(date)));
        }
        if (FDestType == bftLogical) return PutLogical(date != NoDate);
        FromInteger(FDestType == bftTime ? date % MSecsPerDay : date);
    }

    void FromTime(std::int32_t time) {
        if (IsStringFieldType(FDestType)) return PutText(time == 0 ? "" : platform::TimeToStr(KESTimeToDateTime(time)));
        if (FDestType == bftDateTime) return PutDateTime({NoDate, time});
        FromInteger(time);
    }

    void FromDateTime(TKESDateTime value) {
        const bool isEmpty = value == TKESDateTime{NoDate, 0};
        if (IsStringFieldType(FDestType)) {
            return PutText(isEmpty ? "" : platform::DateTimeToStr(KESDateTimeToDateTime(value)));
        }
        if (FDestType == bftLogical) return PutLogical(!isEmpty);
        if (!IsFloatFieldType(FDestType)) return PutInteger(FDestType == bftTime ? value.Time : value.Date);
        const long double days =
            (value.Date == NoDate ? 0 : value.Date) + static_cast<long double>(value.Time) / MSecsPerDay;
        PutFloat(FDestType == bftCurrency ? platform::TCurrency::FromFloat(days).ToDouble() : days);
    }

    platform::TMutableBytes Room() { return LResult.AssignFixed(GetFieldDataSize(FDestType)); }
    void PutInteger(std::int64_t value) { StoreInteger(FDestType, Room(), value); }
    void PutFloat(long double value) { StoreFloat(FDestType, Room(), value); }
    void PutLogical(bool value) { platform::Store<std::uint16_t>(Room(), 0, value ? LogicalTrue : 0); }
    void PutDateTime(TKESDateTime value) { value.Store(Room()); }
    void PutAnsi(platform::TAnsiView text) { LResult.Assign(BytesOf(text), sizeof(char)); }
    void PutWide(std::u16string_view text) { LResult.Assign(BytesOf(text), sizeof(char16_t)); }

    void PutMoment(TDateTime moment) {
        if (FDestType == bftDateTime) return PutDateTime(DateTimeToKESDateTime(moment));
        PutInteger(FDestType == bftDate ? DateTimeToKESDate(moment) : DateTimeToKESTime(moment));
    }

    void PutText(std::string_view utf8) {
        if (IsWideStringFieldType(FDestType)) return PutWide(platform::ToWide(utf8));
        PutAnsi(platform::ToAnsi(utf8));
    }

    const TKESBaseFieldType FDestType;
    TKESValueBuffer& LResult;
};

[[noreturn]] void RaiseCannotCast(std::int32_t code, TKESBaseFieldType source, TKESBaseFieldType dest) {
    throw EKESException(code, "Cannot cast from '%s' to '%s'", BaseFieldTypeToSQLName(source),
                        BaseFieldTypeToSQLName(dest));
}

}  // namespace

TKESValueBuffer ConvertValueBuffer(TBytes source, TKESBaseFieldType sourceType, TKESBaseFieldType destType) {
    if (!IsConvertible(sourceType, destType)) RaiseCannotCast(30052, sourceType, destType);
    TKESValueBuffer result;
    try {
        TConverter(destType, result).Convert(source, sourceType);
    } catch (const std::exception&) {
        RaiseCannotCast(30051, sourceType, destType);
    }
    return result;
}

}  // namespace kes
