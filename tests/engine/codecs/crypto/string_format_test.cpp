#include "engine/codecs/crypto/string_format.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"

namespace kes {
namespace {

constexpr int Hex = TStringFormat_HEX::Id;
constexpr int Mime = TStringFormat_MIME64::Id;
constexpr int UU = TStringFormat_UU::Id;
constexpr int XX = TStringFormat_XX::Id;

TEST(StringFormat, WritesTheUsualTextsAndReadsThemBack) {
    const struct {
        int format;
        std::string_view bytes;
        std::string_view text;
    } cases[] = {{TStringFormat::Id, "Cat", "Cat"},
                 {Hex, "\xAB\x01", "AB01"},
                 {TStringFormat_HEXL::Id, "\xAB\x01", "ab01"},
                 {Mime, "f", "Zg=="},
                 {Mime, "fo", "Zm8="},
                 {UseDefaultStringFormat, "foobar", "Zm9vYmFy"},
                 {UU, "Cat", "#0V%T"},
                 {XX, "Cat", "1Eq3o"}};
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeToFormat(platform::BytesOf(c.bytes), c.format), c.text);
        EXPECT_EQ(platform::CharsOf(DecodeFromFormat(c.text, c.format)), c.bytes);
        const TStringFormat& coding = *FindStringFormat(c.format);
        for (const std::size_t size : {0, 44, 45, 46, 100}) {
            EXPECT_EQ(coding.ToStr(coding.StrTo(test::SeededBytes(size))), test::SeededBytes(size)) << coding.Name();
        }
    }
}

TEST(StringFormat, ReadsUntidyText) {
    const struct {
        int format;
        std::string_view text;
        std::string_view bytes;
    } cases[] = {
        {Hex, "$1F2", "\x1F"}, {Hex, "0x1f, 2$A", "\x1F\x2A"}, {Mime, " Zm\r\n9v!Yg", "foob"}, {Mime, "=", ""},
        {Mime, "Z", ""},       {Mime, "========", ""},         {UU, "#0V \n%T", "Cat"},        {UU, "\"0V$", "Ca"}};
    for (const auto& c : cases) {
        EXPECT_EQ(platform::CharsOf(FindStringFormat(c.format)->ToStr(c.text)), c.bytes) << c.text;
    }
}

TEST(StringFormat, ReportsUnknownFormatsAndInvalidText) {
    const struct {
        int format;
        const char* text;
        const char* message;
    } cases[] = {{2, "00", "String Format \"2\" not exists."},
                 {Hex, "0G", "Input is not an valid Hexadecimal Format."},
                 {Mime, "Zg!", "Input is not an valid MIME Base 64 Format."},
                 {UU, "#0V", "Input is not an valid UU Coding Format."},
                 {XX, "zEq3o", "Input is not an valid XX Coding Format."}};
    for (const auto& c : cases) {
        try {
            DecodeFromFormat(c.text, c.format);
            ADD_FAILURE() << c.text;
        } catch (const EStringFormat& error) {
            EXPECT_EQ(error.Message(), c.message);
        }
    }
}

TEST(StringFormat, FindsACodingThatAProgramAdds) {
    struct TOwnCoding : TStringFormat_HEX {
        int Format() const override { return 77; }
    };
    RegisterStringFormat(std::make_unique<TOwnCoding>());
    EXPECT_EQ(EncodeToFormat(test::FromHex("0a"), 77), "0A");
}

}  // namespace
}  // namespace kes
