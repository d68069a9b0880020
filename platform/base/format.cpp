#include "platform/base/format.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/base/exception.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"

namespace platform {
namespace {

struct TPlaceholder {
    std::size_t Width = 0;
    std::optional<std::size_t> Precision;
    char Type = '\0';
};

/// Takes a placeholder, without its "%", off the front of `format`.
TPlaceholder TakePlaceholder(std::string_view& format) {
    const auto takeNumber = [&format] {
        std::uint8_t number = 0;
        const char* end = std::from_chars(format.data(), format.data() + format.size(), number).ptr;
        format.remove_prefix(static_cast<std::size_t>(end - format.data()));
        return std::size_t{number};
    };
    TPlaceholder placeholder{.Width = takeNumber()};
    if (format.starts_with('.')) {
        format.remove_prefix(1);
        placeholder.Precision = takeNumber();
    }
    if (!format.empty()) {
        placeholder.Type = format.front();
        format.remove_prefix(1);
    }
    return placeholder;
}

std::string Digits(std::uint64_t number, int base, std::size_t leastCount) {
    char buffer[20];
    std::string digits = AsciiUpperCase({buffer, std::to_chars(buffer, std::end(buffer), number, base).ptr});
    return digits.insert(0, leastCount - std::min(leastCount, digits.size()), '0');
}

std::string WithThousandSeparators(std::string number) {
    const std::size_t first = number.starts_with('-') ? 1 : 0;
    std::size_t end = std::min(number.find_first_not_of("0123456789", first), number.size());
    for (; end > first + 3; end -= 3) number.insert(end - 3, FormatSettings().ThousandSeparator);
    return number;
}

/// Nothing when the value is not of the placeholder's kind.
std::optional<std::string> Fill(const TPlaceholder& placeholder, const TFormatArgument::TValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        const auto bits = static_cast<std::uint64_t>(*integer);
        const std::size_t digits = placeholder.Precision.value_or(0);
        if (placeholder.Type == 'd') return *integer < 0 ? '-' + Digits(-bits, 10, digits) : Digits(bits, 10, digits);
        if (placeholder.Type == 'x') return Digits(bits, 16, digits);
    } else if (const auto* number = std::get_if<long double>(&value)) {
        const auto decimals = static_cast<int>(placeholder.Precision.value_or(2));
        if (placeholder.Type == 'n') return WithThousandSeparators(FloatToFixedStr(*number, decimals));
    } else if (placeholder.Type == 's') {
        return std::get<std::string>(value);
    }
    return std::nullopt;
}

}  // namespace

TFormatArgument::TFormatArgument(char character) : FValue(std::string(1, character)) {}
TFormatArgument::TFormatArgument(const char* utf8) : FValue(std::string(utf8)) {}
TFormatArgument::TFormatArgument(std::string_view utf8) : FValue(std::string(utf8)) {}
TFormatArgument::TFormatArgument(const std::string& utf8) : FValue(utf8) {}
TFormatArgument::TFormatArgument(TAnsiView text) : FValue(ToUtf8(text)) {}
TFormatArgument::TFormatArgument(const TAnsiString& text) : FValue(ToUtf8(text)) {}
TFormatArgument::TFormatArgument(const std::u16string& text) : FValue(ToUtf8(text)) {}
TFormatArgument::TFormatArgument(const std::filesystem::path& path) : FValue(path.string()) {}

std::string FormatList(std::string_view format, std::initializer_list<TFormatArgument> arguments) {
    std::string result;
    const auto* argument = arguments.begin();
    std::string_view rest = format;
    for (std::size_t at; (at = rest.find('%')) != std::string_view::npos;) {
        result += rest.substr(0, at);
        rest.remove_prefix(at + 1);
        const TPlaceholder placeholder = TakePlaceholder(rest);
        if (placeholder.Type == '%') {
            result += '%';
            continue;
        }
        if (argument == arguments.end()) throw EConvertError("No argument for format " + Quoted(format));
        const auto text = Fill(placeholder, (argument++)->Value());
        if (!text) throw EConvertError("Format " + Quoted(format) + " does not match its arguments");
        result.append(placeholder.Width - std::min(placeholder.Width, text->size()), ' ').append(*text);
    }
    return result.append(rest);
}

}  // namespace platform
