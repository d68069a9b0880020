#pragma once

#include <string>
#include <string_view>

#include "platform/base/text.hpp"

// Case mapping always gives one character for one. The kinds differ in which letters they know, and stored names and
// index orders depend on the kind: do not exchange one for another.

namespace platform {

/// Maps a to z and nothing else.
template <class TChar>
constexpr TChar AsciiUpperChar(TChar c) {
    return c >= 'a' && c <= 'z' ? static_cast<TChar>(c - 'a' + 'A') : c;
}
std::string AsciiUpperCase(std::string_view text);
std::string AsciiLowerCase(std::string_view text);
/// Equal but for the case of a to z.
bool SameAsciiText(std::string_view a, std::string_view b);

/// Maps the letters of the code page. Two texts that are equal in upper case are equal to the case-blind collation.
char AnsiUpperChar(char c);
char AnsiLowerChar(char c);
TAnsiString AnsiUpperCase(TAnsiView text);
TAnsiString AnsiLowerCase(TAnsiView text);

/// Maps every letter of the basic plane.
char16_t WideUpperChar(char16_t c);
char16_t WideLowerChar(char16_t c);
std::u16string UpperCase(std::u16string_view text);
std::string UpperCase(std::string_view utf8);
/// Equal but for the case of any letter: how names are compared.
bool SameText(std::string_view a, std::string_view b);

}  // namespace platform
