#include "platform/base/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/rounding.hpp"

namespace platform {
namespace {

TEST(NumberText, ParsesIntegersStrictly) {
    const struct {
        const char* text;
        std::optional<std::int32_t> value;
    } cases[] = {{"  +42", 42}, {"-2147483648", INT32_MIN},
                 {"$ff", 255},  {"$FFFFFFFF", -1},
                 {"-$10", -16}, {"2147483648", {}},
                 {"42 ", {}},   {"", {}},
                 {"-", {}},     {"--1", {}},
                 {"1,0", {}},   {"$100000000", {}}};
    for (const auto& c : cases) EXPECT_EQ(TryStrToInt(c.text), c.value) << c.text;
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(NumberText, ParsesFloatsWithTheGivenSeparatorOnly) {
    const struct {
        const char* text;
        std::optional<long double> value;
    } cases[] = {{" -1,5 ", -1.5L}, {",25", 0.25L}, {"3,", 3},   {"+1e3", 1000}, {"1.5", {}},     {",", {}},
                 {"1e", {}},        {"inf", {}},    {"nan", {}}, {"0x10", {}},   {"1e99999", {}}, {"", {}}};
    for (const auto& c : cases) EXPECT_EQ(TryStrToFloat(c.text), c.value) << c.text;
    EXPECT_EQ(TryStrToDouble("0.1", '.'), 0.1);
}

TEST(NumberText, WritesFloatsWithFifteenDigits) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{-0.0, "0"},
                 {100, "100"},
                 {-2.75, "-2,75"},
                 {0.1 + 0.2, "0,3"},
                 {1.0 / 3, "0,333333333333333"},
                 {999999999999999, "999999999999999"},
                 {1e15, "1E15"},
                 {1.25e20, "1,25E20"},
                 {0.00001, "0,00001"},
                 {1.5e-7, "1,5E-7"},
                 {-HUGE_VAL, "-INF"},
                 {NAN, "NAN"}};
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value), c.text);
}

TEST(Currency, KeepsFourPlacesAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(CurrToStr(TCurrency::FromFloat(0.03125)), "0,0312");
    EXPECT_EQ(CurrToStr(StrToCurr("-0,50")), "-0,5");
    EXPECT_EQ(CurrToStr(StrToCurr("1200")), "1200");
    EXPECT_EQ(CurrToStr({INT64_MIN}), "-922337203685477,5808");
    EXPECT_THROW(StrToCurr("1e15"), EConvertError);
    EXPECT_THROW(Trunc(NAN), EInvalidOp);
}

TEST(Format, FillsPlaceholdersAndChecksTheirKinds) {
    EXPECT_EQ(Format("%.5d|%5d|%.2d|%d%%", 2011, 2011, -7, INT64_MIN), "02011| 2011|-07|-9223372036854775808%");
    EXPECT_EQ(Format("%s %s %s", "ž", ToAnsi("š"), std::u16string(u"č")), "ž š č");
    EXPECT_EQ(Format("%.2n %.2n %.0n", -1234567.891, 123.0, -0.2), "-1\u00A0234\u00A0567,89 123,00 0");
    EXPECT_THROW(Format("%d", "text"), EConvertError);
    EXPECT_THROW(Format("%s", 1), EConvertError);
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("100%", 1), EConvertError);
}

}  // namespace
}  // namespace platform
