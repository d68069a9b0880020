#include "platform/base/text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/base/code_page.hpp"

namespace platform {
namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
/// The lowest and the highest bit of each byte of a word.
constexpr std::uint64_t LowBits = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;

struct TMapping {
    char16_t Character;
    char Byte;
};

constexpr auto UpperHalfByCharacter = [] {
    std::array<TMapping, code_page::UpperHalf.size()> mappings{};
    for (std::size_t i = 0; i < mappings.size(); ++i)
        mappings[i] = {code_page::UpperHalf[i], static_cast<char>(0x80 + i)};
    std::ranges::sort(mappings, {}, &TMapping::Character);
    return mappings;
}();

constexpr bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c < 0xDC00;
}

constexpr bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c < 0xE000;
}

/// Takes one character off the front of a text that is not empty.
char32_t TakeCharacter(std::string_view& utf8) {
    const auto lead = static_cast<std::uint8_t>(utf8.front());
    utf8.remove_prefix(1);
    if (lead < 0x80) return lead;

    const int length = std::countl_one(lead);
    if (length < 2 || length > 4) return ReplacementCharacter;
    char32_t character = lead & (0x7FU >> length);
    for (int i = 1; i < length; ++i) {
        if (utf8.empty() || (utf8.front() & 0xC0) != 0x80) return ReplacementCharacter;
        character = character << 6 | (utf8.front() & 0x3F);
        utf8.remove_prefix(1);
    }
    constexpr char32_t LeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    return character >= LeastOfLength[length] && character <= 0x10FFFF ? character : ReplacementCharacter;
}

void AppendCharacter(std::string& utf8, char32_t character) {
    if (character < 0x80) {
        utf8 += static_cast<char>(character);
        return;
    }
    const int trailing = character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    utf8 += static_cast<char>(0xFF80 >> trailing | character >> 6 * trailing);
    for (int i = trailing - 1; i >= 0; --i) utf8 += static_cast<char>(0x80 | (character >> 6 * i & 0x3F));
}

/// The eight bytes from `at` on, as far as `bytes` reaches, and zeros after that.
std::uint64_t WordAt(TBytes bytes, std::size_t at) {
    std::uint64_t word = 0;
    if (at + sizeof word <= bytes.size()) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
    } else {
        std::memcpy(&word, bytes.data() + at, bytes.size() - at);
    }
    return word;
}

std::optional<char> CharacterToAnsi(char32_t character) {
    return character <= 0xFFFF ? WideCharToAnsi(static_cast<char16_t>(character)) : std::nullopt;
}

}  // namespace

// Tests eight bytes at a time, as every text that a field gives is converted.
bool IsAscii(std::span<const char> text) {
    const TBytes bytes = std::as_bytes(text);
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at < bytes.size(); at += sizeof bits) bits |= WordAt(bytes, at);
    return (bits & HighBits) == 0;
}

std::u16string WideOf(TBytes bytes) {
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

char16_t AnsiCharToWide(char c) {
    return code_page::CharacterOf(static_cast<std::uint8_t>(c));
}

std::optional<char> WideCharToAnsi(char16_t c) {
    if (c < 0x80) return static_cast<char>(c);
    const auto* found = std::ranges::lower_bound(UpperHalfByCharacter, c, {}, &TMapping::Character);
    if (found == UpperHalfByCharacter.end() || found->Character != c) return std::nullopt;
    return found->Byte;
}

TAnsiString ToAnsi(std::string_view utf8) {
    if (IsAscii(utf8)) return {utf8.data(), utf8.size()};
    TAnsiString ansi;
    ansi.reserve(utf8.size());
    while (!utf8.empty()) ansi += CharacterToAnsi(TakeCharacter(utf8)).value_or('?');
    return ansi;
}

TAnsiString ToAnsi(std::u16string_view wide) {
    TAnsiString ansi(wide.size(), '\0');
    std::ranges::transform(wide, ansi.begin(), [](char16_t c) { return WideCharToAnsi(c).value_or('?'); });
    return ansi;
}

bool FitsAnsi(std::string_view utf8) {
    while (!utf8.empty()) {
        if (!CharacterToAnsi(TakeCharacter(utf8))) return false;
    }
    return true;
}

bool FitsAnsi(std::u16string_view wide) {
    return std::ranges::all_of(wide, [](char16_t c) { return WideCharToAnsi(c).has_value(); });
}

std::u16string ToWide(std::string_view utf8) {
    std::u16string wide;
    wide.reserve(utf8.size());
    while (!utf8.empty()) {
        const char32_t character = TakeCharacter(utf8);
        if (character <= 0xFFFF) {
            wide += static_cast<char16_t>(character);
        } else {
            wide += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + (character & 0x3FF));
        }
    }
    return wide;
}

std::u16string AnsiToWide(TAnsiView ansi) {
    std::u16string wide(ansi.size(), u'\0');
    std::ranges::transform(ansi, wide.begin(), AnsiCharToWide);
    return wide;
}

std::string ToUtf8(std::u16string_view wide) {
    std::string utf8;
    utf8.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t character = wide[i];
        if (IsHighSurrogate(character) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
            character = 0x10000 + ((character & 0x3FF) << 10) + (wide[++i] & 0x3FF);
        }
        AppendCharacter(utf8, character);
    }
    return utf8;
}

std::string ToUtf8(TAnsiView ansi) {
    if (IsAscii(ansi)) return {ansi.data(), ansi.size()};
    std::string utf8;
    utf8.reserve(ansi.size());
    for (const char c : ansi) AppendCharacter(utf8, AnsiCharToWide(c));
    return utf8;
}

std::string TerminatedAnsiToUtf8(TBytes bytes) {
    const auto* text = reinterpret_cast<const char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += sizeof(std::uint64_t)) {
        // The zeros after the bytes end the text there.
        const std::uint64_t word = WordAt(bytes, at);
        // The high bit of each byte that is zero or above ASCII. Only a zero byte makes the subtraction borrow, so
        // the first bit that is set is right, whatever may follow it.
        const std::uint64_t marks = ((word - LowBits) | word) & HighBits;
        if (marks == 0) continue;
        const auto first =
            std::endian::native == std::endian::little ? std::countr_zero(marks) : std::countl_zero(marks);
        const std::size_t end = at + static_cast<std::size_t>(first) / 8;
        if (end == bytes.size() || text[end] == '\0') return {text, end};
        return ToUtf8(TerminatedAnsiOf(bytes));
    }
    return {text, bytes.size()};
}

bool HasControlCharacter(std::string_view text) {
    return std::ranges::any_of(text, [](unsigned char c) { return c < 0x20 || c == 0x7F; });
}

std::string PercentEncode(std::string_view text, std::string_view keep) {
    constexpr std::string_view Marks = "-._~";
    constexpr std::string_view HexDigits = "0123456789ABCDEF";
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsAsciiLetter(byte) || IsAsciiDigit(byte) || Marks.find(c) != Marks.npos || keep.find(c) != keep.npos) {
            result += c;
        } else {
            result += {'%', HexDigits[byte >> 4], HexDigits[byte & 0xF]};
        }
    }
    return result;
}

std::string_view Trim(std::string_view text) {
    const auto isBlank = [](char c) { return static_cast<std::uint8_t>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    for (std::size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1)) {
        pieces.emplace_back(text.substr(0, end));
    }
    pieces.emplace_back(text);
    return pieces;
}

std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string text;
    for (const std::string& piece : pieces) {
        if (&piece != pieces.data()) text += separator;
        text += piece;
    }
    return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    assert(!from.empty());
    std::string result;
    for (std::size_t at; (at = text.find(from)) != std::string_view::npos; text.remove_prefix(at + from.size())) {
        result.append(text.substr(0, at)).append(to);
    }
    return result.append(text);
}

std::string Quoted(std::string_view text, char quote) {
    return quote + ReplaceAll(text, {&quote, 1}, std::string(2, quote)) + quote;
}

}  // namespace platform
