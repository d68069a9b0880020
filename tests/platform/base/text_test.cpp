#include "platform/base/text.hpp"

#include <gtest/gtest.h>

#include "platform/base/letter_case.hpp"
#include "tests/support/bytes.hpp"

namespace platform {
namespace {

TEST(CodePage, HoldsCzechAndRoundTripsEveryByte) {
    EXPECT_EQ(test::ToHex(BytesOf(ToAnsi("Šířka ťů€"))), "8aedf86b61209df980");
    for (int byte = 0; byte < 256; ++byte) {
        const TAnsiString text(1, static_cast<char>(byte));
        EXPECT_EQ(ToAnsi(ToUtf8(text)), text) << byte;
        EXPECT_EQ(ToAnsi(AnsiToWide(text)), text) << byte;
    }
}

TEST(CodePage, ReplacesWhatItLacks) {
    EXPECT_EQ(ToUtf8(ToAnsi("añb😀")), "a?b?");
    EXPECT_FALSE(FitsAnsi("ñ"));
    EXPECT_FALSE(FitsAnsi(u"я"));
    EXPECT_TRUE(FitsAnsi("Výška?"));
}

TEST(Utf8, ConvertsPairsAndLoneSurrogatesAndMarksMalformedInput) {
    EXPECT_EQ(ToWide("ž€😀"), u"ž€😀");
    EXPECT_EQ(ToUtf8(u"ž€😀"), "ž€😀");
    const std::u16string lone = {0xDC00, u'a', 0xD800};
    EXPECT_EQ(ToWide(ToUtf8(lone)), lone);
    for (const char* malformed : {"\x80", "\xC5", "\xC0\xAF", "\xE2\x82", "\xF4\x90\x80\x80", "\xFF"}) {
        EXPECT_EQ(ToWide(std::string(malformed) + "z"), u"\uFFFDz") << test::ToHex(BytesOf(std::string(malformed)));
    }
}

TEST(StoredText, EndsAtItsTerminatorOrAtTheEndOfTheBuffer) {
    EXPECT_EQ(TerminatedAnsiOf(test::FromHex("61 62 00 63")), "ab");
    EXPECT_EQ(TerminatedAnsiOf(test::FromHex("61 62")), "ab");
    EXPECT_EQ(TerminatedWideOf(test::FromHex("6100 0001 0000 6300")), u"aĀ");
    EXPECT_EQ(TerminatedWideOf(test::FromHex("6100 62")), u"a");
}

TEST(StoredText, BecomesUtf8AtItsTerminatorWhereverTheWordsOfTheBufferEnd) {
    // Both ends of the terminator and of a byte above ASCII: in the first word, at a word's edge, in the byte-wise
    // tail.
    for (const char* hex :
         {"", "00", "61 62 00 63", "61 62", "e8 61 00", "61 62 63 64 65 66 67 68", "61 62 63 64 65 66 67 68 00 e8",
          "61 62 63 64 65 66 67 00 8a", "61 62 63 64 65 66 67 68 69 8a 00",
          "61 62 63 64 65 66 67 68 69 6a 6b 6c 6d 6e 6f 70 71 72 00 00 00 00 00 00 00 00",
          "7f 01 62 63 64 65 66 9d 69 00"}) {
        const platform::TByteVector bytes = test::FromHex(hex);
        EXPECT_EQ(TerminatedAnsiToUtf8(bytes), ToUtf8(TerminatedAnsiOf(bytes))) << hex;
    }
    EXPECT_EQ(TerminatedAnsiToUtf8(test::FromHex("61 62 63 64 65 66 67 68 e8 00 61")), "abcdefghč");
}

TEST(LetterCase, EachKindKnowsItsOwnLetters) {
    EXPECT_EQ(AsciiUpperCase("žluťá z"), "žLUťá Z");
    EXPECT_EQ(ToUtf8(AnsiUpperCase(ToAnsi("žluťá ßµ"))), "ŽLUŤÁ ßµ");
    EXPECT_EQ(ToUtf8(AnsiLowerCase(ToAnsi("ŽLUŤÁ Ł"))), "žluťá ł");
    EXPECT_EQ(UpperCase(u"äяß"), u"ÄЯß");
    EXPECT_EQ(UpperCase("šířka"), "ŠÍŘKA");
    EXPECT_EQ(WideLowerChar(u'Я'), u'я');

    EXPECT_TRUE(SameText("Název", "NÁZEV"));
    EXPECT_FALSE(SameText("Název", "NAZEV"));
    EXPECT_FALSE(SameText("N", "Ná"));
    EXPECT_FALSE(SameAsciiText("Název", "NÁZEV"));
}

TEST(Text, SplitsJoinsAndQuotes) {
    EXPECT_EQ(Join(Split(";a;;b", ';'), ", "), ", a, , b");
    EXPECT_TRUE(Split("", ';').empty());
    EXPECT_EQ(Quoted("it's"), "'it''s'");
    EXPECT_EQ(Trim("\t ž \r\n"), "ž");
}

}  // namespace
}  // namespace platform
