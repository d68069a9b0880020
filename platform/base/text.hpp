#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"

// There are three kinds of text. std::string is UTF-8: names, SQL and messages. TAnsiString is Windows-1250, the form
// in which 8-bit text is stored. std::u16string is wide text.

namespace platform {

/// Does nothing but make 8-bit text a type that the compiler will not mix with UTF-8.
struct TAnsiTraits : std::char_traits<char> {};

/// Windows-1250 text. Write only ASCII literals into one; anything else goes through ToAnsi.
using TAnsiString = std::basic_string<char, TAnsiTraits>;
using TAnsiView = std::basic_string_view<char, TAnsiTraits>;

/// All of `bytes` as 8-bit text.
inline TAnsiView AnsiOf(TBytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// The 8-bit text in `bytes` up to the first zero, or all of it when there is none.
inline TAnsiView TerminatedAnsiOf(TBytes bytes) {
    const TAnsiView text = AnsiOf(bytes);
    return text.substr(0, text.find('\0'));
}

/// The UTF-16 units in `bytes`, which need not be aligned, up to the first zero unit. An odd last byte is left out.
inline TBytes TerminatedWideBytes(TBytes bytes) {
    std::size_t size = 0;
    while (size + sizeof(char16_t) <= bytes.size() && Load<char16_t>(bytes, size) != 0) size += sizeof(char16_t);
    return bytes.first(size);
}

/// A copy of all the units in `bytes`.
std::u16string WideOf(TBytes bytes);

inline std::u16string TerminatedWideOf(TBytes bytes) {
    return WideOf(TerminatedWideBytes(bytes));
}

/// The character that a byte of the code page stands for. All 256 bytes come back from WideCharToAnsi.
char16_t AnsiCharToWide(char c);
/// Nothing when the code page lacks the character.
std::optional<char> WideCharToAnsi(char16_t c);

/// A character that the code page lacks becomes "?".
TAnsiString ToAnsi(std::string_view utf8);
TAnsiString ToAnsi(std::u16string_view wide);
/// Whether ToAnsi loses nothing.
bool FitsAnsi(std::string_view utf8);
bool FitsAnsi(std::u16string_view wide);

/// Malformed UTF-8 becomes U+FFFD. A lone surrogate passes both ways, so wide text always survives the round trip.
std::u16string ToWide(std::string_view utf8);
std::u16string AnsiToWide(TAnsiView ansi);
std::string ToUtf8(std::u16string_view wide);
std::string ToUtf8(TAnsiView ansi);
/// Whether every byte is below 0x80, so that the text reads the same in every coding.
bool IsAscii(std::span<const char> text);
/// ToUtf8(TerminatedAnsiOf(bytes)), which for ASCII text is one look at each byte.
std::string TerminatedAnsiToUtf8(TBytes bytes);

constexpr bool IsAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsAsciiLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool HasControlCharacter(std::string_view text);

/// Writes every byte as "%XX", but for those that mean nothing in a URL (letters, digits, "-._~") and those in `keep`.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

/// Without the blanks and control characters at both ends.
std::string_view Trim(std::string_view text);

/// The pieces between separators, empty ones too. The empty text has no pieces.
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& pieces, std::string_view separator);

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// `text` between two `quote` characters, with each of those inside it doubled.
std::string Quoted(std::string_view text, char quote = '\'');

}  // namespace platform
