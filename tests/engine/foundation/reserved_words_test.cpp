#include "engine/foundation/reserved_words.hpp"

#include <gtest/gtest.h>

namespace kes {
namespace {

TEST(ReservedWords, AreFoundInAnyLetterCaseUnderTheirNumbers) {
    const struct {
        const char* text;
        TReservedWord word;
        int number;
    } cases[] = {{"kestrion", rwKESTRION, 0}, {"End-Exec", rwEND_EXEC, 74},
                 {"ZONE", rwZONE, 229},       {"LastAutoinc", rwLAST_AUTOINC, 234},
                 {"abs", rwABS, 267},         {"RNDUP", rwRNDUP, 291},
                 {"SELECTS", rwNone, 292},    {"", rwNone, 292}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindReservedWord(c.text), c.word) << c.text;
        EXPECT_EQ(c.word, c.number) << c.text;
    }
}

}  // namespace
}  // namespace kes
