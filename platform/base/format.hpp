#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/base/text.hpp"

namespace platform {

/// One argument of Format: an integer or enumeration, a float, or text of any kind (a path counts as text).
class TFormatArgument {
public:
    using TValue = std::variant<std::int64_t, long double, std::string>;

    template <std::integral T>
    TFormatArgument(T value) : FValue(static_cast<std::int64_t>(value)) {}
    template <class T, class = std::enable_if_t<std::is_enum_v<T>>, class = void>
    TFormatArgument(T value) : FValue(static_cast<std::int64_t>(value)) {}
    template <std::floating_point T>
    TFormatArgument(T value) : FValue(static_cast<long double>(value)) {}
    TFormatArgument(char character);
    TFormatArgument(const char* utf8);
    TFormatArgument(std::string_view utf8);
    TFormatArgument(const std::string& utf8);
    TFormatArgument(TAnsiView text);
    TFormatArgument(const TAnsiString& text);
    TFormatArgument(const std::u16string& text);
    TFormatArgument(const std::filesystem::path& path);

    const TValue& Value() const { return FValue; }

private:
    TValue FValue;
};

std::string FormatList(std::string_view format, std::initializer_list<TFormatArgument> arguments);

/// Fills the placeholders `%[width][.precision]type` of `format`; "%%" is a percent sign.
///
///     %d  an integer in decimal, with zeros in front up to `precision` digits
///     %x  the same in upper-case hexadecimal
///     %n  a float with `precision` decimals (2 when left out) and the two separators of the settings
///     %s  text
///
/// Blanks in front fill the result to `width` characters. Raises EConvertError when an argument is missing or of the
/// wrong kind; arguments left over are ignored.
template <class... TArguments>
std::string Format(std::string_view format, const TArguments&... arguments) {
    return FormatList(format, {TFormatArgument(arguments)...});
}

}  // namespace platform
