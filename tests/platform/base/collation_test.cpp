#include "platform/base/collation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/base/letter_case.hpp"

namespace platform {
namespace {

int Sign(int number) {
    return (number > 0) - (number < 0);
}

/// Short texts, half of them of the letters that the rules are about and half of any bytes.
std::vector<TAnsiString> AwkwardTexts() {
    const TAnsiString letters = ToAnsi("cChHčiaáÁ -");
    std::mt19937 random(7);
    std::vector<TAnsiString> texts(500);
    for (TAnsiString& text : texts) {
        const bool anyBytes = random() % 2;
        text.resize(random() % 6);
        for (char& c : text) c = anyBytes ? static_cast<char>(random()) : letters[random() % letters.size()];
    }
    for (int byte = 0; byte < 256; ++byte) texts.emplace_back(1, static_cast<char>(byte));
    return texts;
}

TEST(Collation, OrdersWordsAsACzechDictionaryDoes) {
    const auto words = Split(
        "|-|10|9|a|A|á|a b|a-b|ab|cena|cizí|cukr|čaj|ďábel|dar|dům|hrad|hůl|chata|Chata|CHATA|chléb|idea|pas|Pas|pás|"
        "pasta|rada|růže|řada|sůl|šála|ťukat|tůně|úl|ulice|zub|žába",
        '|');
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (std::size_t j = 0; j < words.size(); ++j) {
            EXPECT_EQ(Sign(Collate(ToAnsi(words[i]), ToAnsi(words[j]))), (i > j) - (i < j))
                << words[i] << ' ' << words[j];
        }
    }
}

TEST(Collation, IsATotalOrderInWhichOnlyTheSameTextIsEqual) {
    for (const bool caseInsensitive : {false, true}) {
        auto texts = AwkwardTexts();
        std::ranges::sort(texts, [&](const auto& a, const auto& b) { return Collate(a, b, caseInsensitive) < 0; });
        auto folded = texts;
        if (caseInsensitive) std::ranges::transform(texts, folded.begin(), AnsiUpperCase);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = 0; j < texts.size(); ++j) {
                const int expected = folded[i] == folded[j] ? 0 : i < j ? -1 : 1;
                ASSERT_EQ(Sign(Collate(texts[i], texts[j], caseInsensitive)), expected) << i << ' ' << j;
            }
        }
    }
}

TEST(Collation, CutTextsAndPrefixesNeverContradictTheWholeTexts) {
    EXPECT_LT(ComparePrimaryWeights("hz", "ch", 1), 0);
    EXPECT_EQ(ComparePrimaryWeights("ac", "Ab", 1), 0);

    const auto texts = AwkwardTexts();
    for (const TAnsiString& a : texts) {
        for (const TAnsiString& b : texts) {
            const int whole = Sign(Collate(a, b, true));
            const int cut = Sign(ComparePrimaryWeights(TAnsiView(a).substr(0, 3), TAnsiView(b).substr(0, 3), 2));
            ASSERT_TRUE(cut == 0 || cut == whole);
            ASSERT_TRUE(CollationPrefix(a) >= CollationPrefix(b) || whole < 0);
        }
    }
}

}  // namespace
}  // namespace platform
