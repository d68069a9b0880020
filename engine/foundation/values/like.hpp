#pragma once

#include <optional>
#include <string_view>

#include "platform/base/text.hpp"

namespace kes {

/// SQL's LIKE: "%" matches any run of characters and "_" any one. The character after the escape character stands for
/// itself; a pattern that ends in the escape character matches nothing. The two wildcards cannot serve as the escape
/// character. Takes no more steps than the product of the two lengths, and allocates nothing.
bool MatchLikePatternAnsi(platform::TAnsiView text, platform::TAnsiView pattern, bool caseInsensitive = false,
                          std::optional<char> escapeChar = std::nullopt);
bool MatchLikePatternWide(std::u16string_view text, std::u16string_view pattern, bool caseInsensitive = false,
                          std::optional<char16_t> escapeChar = std::nullopt);

}  // namespace kes
