#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/base/currency.hpp"
#include "platform/base/date_time.hpp"
#include "platform/base/text.hpp"

namespace platform {

/// What a TVariant holds. The numbers appear in error messages.
enum TVarType : std::uint16_t {
    varEmpty = 0,
    varNull = 1,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varBoolean = 11,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 256,   ///< 8-bit text
    varUString = 258,  ///< wide text
    varVariantArray = 0x200C,
    varByteArray = 0x2011,
};

/// A value of any kind that a field, a parameter or a search key can have, or an array of such values.
class TVariant {
public:
    struct TNull {
        bool operator==(const TNull&) const = default;
    };
    using TArray = std::vector<TVariant>;
    using TValue = std::variant<std::monostate, TNull, std::int16_t, std::int32_t, float, double, TCurrency, TDateTime,
                                bool, std::int8_t, std::uint8_t, std::uint16_t, std::uint32_t, std::int64_t,
                                TAnsiString, std::u16string, TArray, TByteVector>;

    /// The empty variant: no value has been given.
    TVariant() = default;
    static TVariant Null();
    static TVariant ArrayOf(TArray items);

    TVariant(bool value) : FValue(value) {}
    TVariant(std::int8_t value) : FValue(value) {}
    TVariant(std::int16_t value) : FValue(value) {}
    TVariant(std::int32_t value) : FValue(value) {}
    TVariant(std::int64_t value) : FValue(value) {}
    TVariant(std::uint8_t value) : FValue(value) {}
    TVariant(std::uint16_t value) : FValue(value) {}
    TVariant(std::uint32_t value) : FValue(value) {}
    TVariant(float value) : FValue(value) {}
    TVariant(double value) : FValue(value) {}
    TVariant(TCurrency value) : FValue(value) {}
    TVariant(TDateTime value) : FValue(value) {}
    TVariant(TAnsiString text) : FValue(std::move(text)) {}
    TVariant(std::u16string text) : FValue(std::move(text)) {}
    TVariant(const char16_t* text) : FValue(std::u16string(text)) {}
    /// UTF-8 is held as wide text.
    TVariant(std::string_view utf8) : FValue(ToWide(utf8)) {}
    TVariant(const std::string& utf8) : FValue(ToWide(utf8)) {}
    TVariant(const char* utf8) : FValue(ToWide(utf8)) {}
    TVariant(TByteVector bytes) : FValue(std::move(bytes)) {}

    TVarType Type() const;
    /// The value itself, for std::visit and std::get_if.
    const TValue& Value() const { return FValue; }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }
    /// Null or empty: either way there is no value.
    bool IsNull() const { return IsEmpty() || std::holds_alternative<TNull>(FValue); }
    bool IsText() const { return Type() == varString || Type() == varUString; }
    /// An array of variants; bytes count as one value.
    bool IsArray() const { return std::holds_alternative<TArray>(FValue); }

    /// These convert: numbers among each other (to an integer by rounding), anything to and from its text in the
    /// formats of FormatSettings. No value reads as the empty text or no bytes. What cannot be converted raises
    /// EInvalidCast, a text that does not parse EConvertError.
    bool AsBoolean() const;
    std::int64_t AsInt64() const;
    double AsDouble() const;
    TDateTime AsDateTime() const;
    std::string AsString() const;
    TAnsiString AsAnsiString() const;
    std::u16string AsWideString() const;
    /// The bytes, or those of a text in the form in which it is held.
    TByteVector AsBytes() const;
    /// The items of an array; raises EInvalidCast for anything else.
    const TArray& Items() const;

    /// The same kind and the same value.
    bool operator==(const TVariant& other) const;

private:
    [[noreturn]] void RaiseInvalidCast(std::string_view target) const;

    TValue FValue;
};

}  // namespace platform
