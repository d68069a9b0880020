#include "platform/base/number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/text.hpp"

namespace platform {
namespace {

constexpr int SignificantDigits = 15;

/// Takes a sign off the front of `text`; true for a minus.
bool TakeSign(std::string_view& text) {
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    return negative;
}

/// std::from_chars over the whole of `text`.
template <class T, class... TOptions>
std::optional<T> ParseWhole(std::string_view text, TOptions... options) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, options...);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

template <class T>
std::optional<T> ParseInteger(std::string_view text) {
    using TUnsigned = std::make_unsigned_t<T>;
    while (text.starts_with(' ')) text.remove_prefix(1);
    const bool negative = TakeSign(text);
    const bool hexadecimal = text.starts_with('$');
    const auto magnitude = hexadecimal ? ParseWhole<TUnsigned>(text.substr(1), 16) : ParseWhole<TUnsigned>(text);
    const TUnsigned limit = TUnsigned{std::numeric_limits<T>::max()} + negative;
    if (!magnitude || (!hexadecimal && *magnitude > limit)) return std::nullopt;
    return static_cast<T>(negative ? -*magnitude : *magnitude);
}

template <class T>
std::optional<T> ParseFloat(std::string_view text, char decimalSeparator) {
    text = Trim(text);
    const bool negative = TakeSign(text);
    if (text.empty() || !(IsAsciiDigit(text.front()) || text.front() == decimalSeparator)) return std::nullopt;
    if (decimalSeparator != '.' && text.find('.') != std::string_view::npos) return std::nullopt;

    std::string plain(text);
    std::ranges::replace(plain, decimalSeparator, '.');
    const auto value = ParseWhole<T>(plain);
    return value && negative ? -*value : value;
}

template <class T>
T ValueOrRaise(std::optional<T> value, std::string_view text, std::string_view kind) {
    if (!value) throw EConvertError(Format("'%s' is not a valid %s value", text, kind));
    return *value;
}

std::string NonFiniteToStr(long double value) {
    return std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
}

/// A positive number as Digits[0].Digits[1...] times ten to the Exponent, without trailing zeros.
struct TDecimal {
    std::string Digits;
    int Exponent;
};

TDecimal ToDecimal(long double magnitude) {
    char buffer[32];
    const auto written =
        std::to_chars(buffer, std::end(buffer), magnitude, std::chars_format::scientific, SignificantDigits - 1);
    const std::string_view text(buffer, written.ptr);
    std::string digits = text.front() + std::string(text.substr(2, SignificantDigits - 1));
    digits.erase(digits.find_last_not_of('0') + 1);
    return {digits, StrToInt(text.substr(text.find('e') + 1))};
}

/// `digits` with the separator after the first `wholeCount` of them, unless nothing would follow it.
std::string WithSeparator(std::string digits, std::size_t wholeCount, char separator) {
    if (digits.size() > wholeCount) return digits.insert(wholeCount, 1, separator);
    return digits.append(wholeCount - digits.size(), '0');
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text) {
    return ParseInteger<std::int32_t>(text);
}

std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
    return ParseInteger<std::int64_t>(text);
}

std::int32_t StrToInt(std::string_view text) {
    return ValueOrRaise(TryStrToInt(text), text, "integer");
}

std::int64_t StrToInt64(std::string_view text) {
    return ValueOrRaise(TryStrToInt64(text), text, "integer");
}

std::optional<long double> TryStrToFloat(std::string_view text, char decimalSeparator) {
    return ParseFloat<long double>(text, decimalSeparator);
}

long double StrToFloat(std::string_view text, char decimalSeparator) {
    return ValueOrRaise(TryStrToFloat(text, decimalSeparator), text, "floating point");
}

std::optional<double> TryStrToDouble(std::string_view text, char decimalSeparator) {
    return ParseFloat<double>(text, decimalSeparator);
}

std::string FloatToStr(long double value, char decimalSeparator) {
    if (!std::isfinite(value)) return NonFiniteToStr(value);
    if (value == 0) return "0";

    const std::string sign = value < 0 ? "-" : "";
    const auto [digits, exponent] = ToDecimal(std::abs(value));
    if (exponent >= SignificantDigits || exponent < -5) {
        return sign + WithSeparator(digits, 1, decimalSeparator) + 'E' + std::to_string(exponent);
    }
    if (exponent >= 0) return sign + WithSeparator(digits, static_cast<std::size_t>(exponent) + 1, decimalSeparator);
    return sign + WithSeparator(std::string(static_cast<std::size_t>(-exponent), '0') + digits, 1, decimalSeparator);
}

std::string FloatToFixedStr(long double value, int decimals, char decimalSeparator) {
    if (!std::isfinite(value)) return NonFiniteToStr(value);

    std::string text(static_cast<std::size_t>(std::numeric_limits<long double>::max_exponent10 + decimals) + 3, '\0');
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(written.ptr - text.data()));
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    std::ranges::replace(text, '.', decimalSeparator);
    return text;
}

TCurrency StrToCurr(std::string_view text, char decimalSeparator) {
    try {
        return TCurrency::FromFloat(StrToFloat(text, decimalSeparator));
    } catch (const EMathError&) {
        throw EConvertError(Format("'%s' is not a valid currency value", text));
    }
}

std::string CurrToStr(TCurrency amount, char decimalSeparator) {
    const std::string whole = std::to_string(std::abs(amount.Scaled / TCurrency::Scale));
    std::string fraction = Format("%.4d", std::abs(amount.Scaled % TCurrency::Scale));
    fraction.erase(fraction.find_last_not_of('0') + 1);
    return (amount.Scaled < 0 ? "-" : "") + WithSeparator(whole + fraction, whole.size(), decimalSeparator);
}

}  // namespace platform
