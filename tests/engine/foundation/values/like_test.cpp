#include "engine/foundation/values/like.hpp"

#include <gtest/gtest.h>

namespace kes {
namespace {

TEST(Like, MatchesWildcardsAndEscapes) {
    const struct {
        const char* text;
        const char* pattern;
        bool matches;
        char escape = '!';
        bool caseInsensitive = false;
    } cases[] = {{"abc", "a%", true},
                 {"abc", "%c", true},
                 {"abc", "%b%", true},
                 {"abc", "a_c", true},
                 {"žák", "___", true},
                 {"abc", "ab", false},
                 {"abc", "a_", false},
                 {"abc", "abc_", false},
                 {"abc", "", false},
                 {"", "%%", true},
                 {"", "_", false},
                 {"", "a%", false},
                 {"aabab", "%ab", true},
                 {"abcabd", "%ab_%d", true},
                 {"abcabd", "a%b%c", false},
                 {"50%", "50!%", true},
                 {"500", "50!%", false},
                 {"a!", "a!!", true},
                 {"a!", "a!", false},
                 {"a", "a!", false},
                 {"x_y", "%!_%", true},
                 {"abc", "a%", true, '%'},
                 {"abc", "a_c", true, '_'},
                 {"ŽÁK", "žák", false},
                 {"ŽÁK", "ž%k", true, '!', true},
                 {"ZAK", "žák", false, '!', true}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            MatchLikePatternAnsi(platform::ToAnsi(c.text), platform::ToAnsi(c.pattern), c.caseInsensitive, c.escape),
            c.matches)
            << c.text << " LIKE " << c.pattern;
        EXPECT_EQ(
            MatchLikePatternWide(platform::ToWide(c.text), platform::ToWide(c.pattern), c.caseInsensitive, c.escape),
            c.matches)
            << c.text << " LIKE " << c.pattern;
    }
}

TEST(Like, AnswersAHostilePatternAtOnce) {
    platform::TAnsiString pattern;
    for (int i = 0; i < 200; ++i) pattern += "%a";
    EXPECT_FALSE(MatchLikePatternAnsi(platform::TAnsiString(5000, 'a'), pattern + "b"));
}

}  // namespace
}  // namespace kes
