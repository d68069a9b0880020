#include "engine/foundation/values/like.hpp"

#include "platform/base/letter_case.hpp"

namespace kes {
namespace {

// Only the last "%" ever has to take more text: whatever an earlier one could take, the last one can take as well.
template <class TView, class TChar, class TSameCharacter>
bool Match(TView text, TView pattern, std::optional<TChar> escapeChar, TSameCharacter same) {
    std::size_t textAt = 0;
    std::size_t patternAt = 0;
    std::size_t afterPercent = TView::npos;
    std::size_t percentTakesUpTo = 0;
    while (textAt < text.size()) {
        if (patternAt < pattern.size()) {
            const TChar c = pattern[patternAt];
            if (c == '%') {
                afterPercent = ++patternAt;
                if (afterPercent == pattern.size()) return true;
                percentTakesUpTo = textAt;
                continue;
            }
            const std::size_t literalAt = c != '_' && c == escapeChar ? patternAt + 1 : patternAt;
            if (c == '_' || (literalAt < pattern.size() && same(pattern[literalAt], text[textAt]))) {
                patternAt = literalAt + 1;
                ++textAt;
                continue;
            }
        }
        if (afterPercent == TView::npos) return false;
        patternAt = afterPercent;
        textAt = ++percentTakesUpTo;
    }
    return pattern.find_first_not_of('%', patternAt) == TView::npos;
}

template <class TView, class TChar>
bool Match(TView text, TView pattern, bool caseInsensitive, std::optional<TChar> escapeChar, TChar (*upper)(TChar)) {
    if (!caseInsensitive) return Match(text, pattern, escapeChar, [](TChar a, TChar b) { return a == b; });
    return Match(text, pattern, escapeChar, [upper](TChar a, TChar b) { return a == b || upper(a) == upper(b); });
}

}  // namespace

bool MatchLikePatternAnsi(platform::TAnsiView text, platform::TAnsiView pattern, bool caseInsensitive,
                          std::optional<char> escapeChar) {
    return Match(text, pattern, caseInsensitive, escapeChar, platform::AnsiUpperChar);
}

bool MatchLikePatternWide(std::u16string_view text, std::u16string_view pattern, bool caseInsensitive,
                          std::optional<char16_t> escapeChar) {
    return Match(text, pattern, caseInsensitive, escapeChar, platform::WideUpperChar);
}

}  // namespace kes
