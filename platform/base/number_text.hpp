#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/currency.hpp"
#include "platform/base/format_settings.hpp"

// Each parser comes twice: TryStrToX gives nothing for a text that does not parse, StrToX raises EConvertError.

namespace platform {

/// Leading blanks, a sign, then decimal digits, or "$" and hexadecimal digits; nothing may follow. Hexadecimal digits
/// may fill the whole width, so "$FFFFFFFF" is the 32-bit -1.
std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::optional<std::int64_t> TryStrToInt64(std::string_view text);
std::int32_t StrToInt(std::string_view text);
std::int64_t StrToInt64(std::string_view text);

/// A sign, digits with or without a fraction, and an exponent, with blanks around them. Never infinite or NaN.
std::optional<long double> TryStrToFloat(std::string_view text,
                                         char decimalSeparator = FormatSettings().DecimalSeparator);
long double StrToFloat(std::string_view text, char decimalSeparator = FormatSettings().DecimalSeparator);
/// The same, rounded once, straight to a double: the inverse of writing the shortest digits of one.
std::optional<double> TryStrToDouble(std::string_view text, char decimalSeparator = FormatSettings().DecimalSeparator);

/// At most 15 significant digits and no trailing zeros: "0,5", "1E20", "1,5E-7", "INF", "NAN"; never "-0".
std::string FloatToStr(long double value, char decimalSeparator = FormatSettings().DecimalSeparator);

/// Exactly `decimals` decimal places.
std::string FloatToFixedStr(long double value, int decimals, char decimalSeparator = FormatSettings().DecimalSeparator);

TCurrency StrToCurr(std::string_view text, char decimalSeparator = FormatSettings().DecimalSeparator);
/// Without trailing zeros and without a currency sign.
std::string CurrToStr(TCurrency amount, char decimalSeparator = FormatSettings().DecimalSeparator);

}  // namespace platform
