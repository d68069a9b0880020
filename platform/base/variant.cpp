#include "platform/base/variant.hpp"

#include <optional>

#include "platform/base/date_time_text.hpp"
#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"
#include "platform/base/rounding.hpp"

namespace platform {
namespace {

/// In the order of TVariant::TValue's alternatives.
constexpr TVarType Types[] = {varEmpty,    varNull,  varSmallint, varInteger,  varSingle,       varDouble,
                              varCurrency, varDate,  varBoolean,  varShortInt, varByte,         varWord,
                              varLongWord, varInt64, varString,   varUString,  varVariantArray, varByteArray};
static_assert(std::size(Types) == std::variant_size_v<TVariant::TValue>);

/// The value of any kind of number. A long double holds every one of the integers exactly.
std::optional<long double> NumberOf(const TVariant::TValue& value) {
    const auto convert = []<class T>(const T& held) -> std::optional<long double> {
        if constexpr (std::is_arithmetic_v<T>) {
            return held;
        } else if constexpr (std::is_same_v<T, TCurrency>) {
            return static_cast<long double>(held.Scaled) / TCurrency::Scale;
        } else if constexpr (std::is_same_v<T, TDateTime>) {
            return held.Days;
        } else {
            return std::nullopt;
        }
    };
    return std::visit(convert, value);
}

}  // namespace

TVariant TVariant::Null() {
    TVariant variant;
    variant.FValue.emplace<TNull>();
    return variant;
}

TVariant TVariant::ArrayOf(TArray items) {
    TVariant variant;
    variant.FValue.emplace<TArray>(std::move(items));
    return variant;
}

TVarType TVariant::Type() const {
    return Types[FValue.index()];
}

bool TVariant::AsBoolean() const {
    if (IsText()) {
        const std::string text = AsString();
        if (SameAsciiText(text, "True")) return true;
        if (SameAsciiText(text, "False")) return false;
    }
    return AsDouble() != 0;
}

std::int64_t TVariant::AsInt64() const {
    // The usual search key need not pass through a float.
    if (const auto* integer = std::get_if<std::int32_t>(&FValue)) return *integer;
    if (const auto number = NumberOf(FValue)) return Round(*number);
    if (!IsText()) RaiseInvalidCast("an integer");
    const std::string text = AsString();
    const auto integer = TryStrToInt64(text);
    return integer ? *integer : Round(StrToFloat(text));
}

double TVariant::AsDouble() const {
    if (const auto number = NumberOf(FValue)) return static_cast<double>(*number);
    if (!IsText()) RaiseInvalidCast("a number");
    return static_cast<double>(StrToFloat(AsString()));
}

TDateTime TVariant::AsDateTime() const {
    return IsText() ? StrToDateTime(AsString()) : TDateTime{AsDouble()};
}

std::string TVariant::AsString() const {
    switch (Type()) {
        case varEmpty:
        case varNull: return {};
        case varSingle:
        case varDouble: return FloatToStr(AsDouble());
        case varCurrency: return CurrToStr(std::get<TCurrency>(FValue));
        case varDate: return DateTimeToStr(std::get<TDateTime>(FValue));
        case varBoolean: return std::get<bool>(FValue) ? "True" : "False";
        case varString: return ToUtf8(std::get<TAnsiString>(FValue));
        case varUString: return ToUtf8(std::get<std::u16string>(FValue));
        case varByteArray: return ToUtf8(AnsiOf(std::get<TByteVector>(FValue)));
        case varVariantArray: RaiseInvalidCast("text");
        default: return std::to_string(AsInt64());
    }
}

TAnsiString TVariant::AsAnsiString() const {
    if (const auto* text = std::get_if<TAnsiString>(&FValue)) return *text;
    if (const auto* text = std::get_if<std::u16string>(&FValue)) return ToAnsi(*text);
    return ToAnsi(AsString());
}

std::u16string TVariant::AsWideString() const {
    if (const auto* text = std::get_if<std::u16string>(&FValue)) return *text;
    return ToWide(AsString());
}

TByteVector TVariant::AsBytes() const {
    const auto copyOf = [](TBytes bytes) { return TByteVector(bytes.begin(), bytes.end()); };
    if (IsNull()) return {};
    if (const auto* bytes = std::get_if<TByteVector>(&FValue)) return *bytes;
    if (const auto* text = std::get_if<TAnsiString>(&FValue)) return copyOf(BytesOf(*text));
    if (const auto* text = std::get_if<std::u16string>(&FValue)) return copyOf(BytesOf(*text));
    RaiseInvalidCast("bytes");
}

const TVariant::TArray& TVariant::Items() const {
    if (!IsArray()) RaiseInvalidCast("an array");
    return std::get<TArray>(FValue);
}

bool TVariant::operator==(const TVariant& other) const {
    return FValue == other.FValue;
}

void TVariant::RaiseInvalidCast(std::string_view target) const {
    throw EInvalidCast(Format("Cannot convert a variant of type %d to %s", Type(), target));
}

}  // namespace platform
