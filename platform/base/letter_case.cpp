#include "platform/base/letter_case.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>

#include "platform/base/code_page.hpp"
#include "platform/base/exception.hpp"

namespace platform {
namespace {

using TByteMap = std::array<char, 256>;

constexpr TByteMap MakeCaseMap(std::u16string_view from, std::u16string_view to) {
    TByteMap map{};
    for (std::size_t byte = 0; byte < map.size(); ++byte) map[byte] = static_cast<char>(byte);
    for (std::size_t i = 0; i < from.size(); ++i) {
        map[*code_page::FindByte(from[i])] = static_cast<char>(*code_page::FindByte(to[i]));
    }
    return map;
}

constexpr TByteMap AnsiUpper = MakeCaseMap(code_page::LowerAlphabet, code_page::UpperAlphabet);
constexpr TByteMap AnsiLower = MakeCaseMap(code_page::UpperAlphabet, code_page::LowerAlphabet);

/// The C library's built-in Unicode tables, which are the same whatever the user's locale is.
locale_t UnicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (!locale) throw EException("The locale C.UTF-8 is missing");
    return locale;
}

template <class TChar, class TTraits, class TMap>
std::basic_string<TChar, TTraits> Mapped(std::basic_string_view<TChar, TTraits> text, TMap map) {
    std::basic_string<TChar, TTraits> mapped(text);
    for (TChar& c : mapped) c = map(c);
    return mapped;
}

}  // namespace

std::string AsciiUpperCase(std::string_view text) {
    return Mapped(text, AsciiUpperChar<char>);
}

std::string AsciiLowerCase(std::string_view text) {
    return Mapped(text, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
}

bool SameAsciiText(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, AsciiUpperChar<char>, AsciiUpperChar<char>);
}

char AnsiUpperChar(char c) {
    return AnsiUpper[static_cast<std::uint8_t>(c)];
}

char AnsiLowerChar(char c) {
    return AnsiLower[static_cast<std::uint8_t>(c)];
}

TAnsiString AnsiUpperCase(TAnsiView text) {
    return Mapped(text, AnsiUpperChar);
}

TAnsiString AnsiLowerCase(TAnsiView text) {
    return Mapped(text, AnsiLowerChar);
}

char16_t WideUpperChar(char16_t c) {
    return c < 0x80 ? AsciiUpperChar(c) : static_cast<char16_t>(towupper_l(c, UnicodeLocale()));
}

char16_t WideLowerChar(char16_t c) {
    return static_cast<char16_t>(towlower_l(c, UnicodeLocale()));
}

std::u16string UpperCase(std::u16string_view text) {
    return Mapped(text, WideUpperChar);
}

std::string UpperCase(std::string_view utf8) {
    return IsAscii(utf8) ? AsciiUpperCase(utf8) : ToUtf8(UpperCase(ToWide(utf8)));
}

bool SameText(std::string_view a, std::string_view b) {
    // Most names differ, or end, before their first accented letter, and need no conversion.
    std::size_t same = 0;
    for (; same < a.size() && same < b.size() && ((a[same] | b[same]) & 0x80) == 0; ++same) {
        if (AsciiUpperChar(a[same]) != AsciiUpperChar(b[same])) return false;
    }
    if (same == a.size() || same == b.size()) return a.size() == b.size();
    return a == b || UpperCase(ToWide(a.substr(same))) == UpperCase(ToWide(b.substr(same)));
}

}  // namespace platform
