#include "platform/base/variant.hpp"

#include <gtest/gtest.h>

#include "platform/base/exception.hpp"

namespace platform {
namespace {

TEST(Variant, KnowsItsKindAndReadsAsText) {
    const struct {
        TVariant value;
        TVarType type;
        const char* text;
    } cases[] = {{TVariant::Null(), varNull, ""},
                 {std::uint8_t{200}, varByte, "200"},
                 {INT64_MAX, varInt64, "9223372036854775807"},
                 {2.5, varDouble, "2,5"},
                 {TCurrency{15000}, varCurrency, "1,5"},
                 {true, varBoolean, "True"},
                 {TDateTime{40812.5}, varDate, "26.9.2011 12:00:00"},
                 {ToAnsi("ž"), varString, "ž"},
                 {"ž", varUString, "ž"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.Type(), c.type) << c.text;
        EXPECT_EQ(c.value.AsString(), c.text);
    }
}

TEST(Variant, ConvertsOrRaises) {
    EXPECT_EQ(TVariant(2.5).AsInt64(), 2);
    EXPECT_EQ(TVariant("3,5").AsInt64(), 4);
    EXPECT_FALSE(TVariant("false").AsBoolean());
    EXPECT_THROW(TVariant("x").AsDouble(), EConvertError);
    EXPECT_THROW(TVariant::Null().AsInt64(), EInvalidCast);
    EXPECT_THROW(TVariant::ArrayOf({1, "a"}).AsString(), EInvalidCast);
    EXPECT_EQ(TVariant::ArrayOf({1, "a"}).Items().at(1), TVariant(u"a"));
}

}  // namespace
}  // namespace platform
