#include "engine/foundation/values/variant.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/base/stream.hpp"
#include "platform/base/variant.hpp"
#include "tests/engine/foundation/values/sample_values.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

using platform::TVariant;
using test::FromHex;

TEST(Variant, KeepsTheTypeThatItHasWhenItIsWritten) {
    TKESVariant value;
    value.SetAsInteger(1);
    value.SetAsAnsiString("42");
    EXPECT_EQ(Shown(value), "INTEGER 42");
    EXPECT_EQ(value.AsWideString(), u"42");
    EXPECT_KES_ERROR(30051, value.SetAsString("x"));
    EXPECT_EQ(Shown(value), "INTEGER NULL");
    EXPECT_KES_ERROR(30016, value.AsInteger());

    value = Text("x");
    value.SetDataType(bftDate);
    EXPECT_EQ(Shown(value), "DATE NULL");
}

TEST(Variant, TheEmptyTextIsNull) {
    TKESVariant value;
    value.SetAsWideString(u"");
    EXPECT_EQ(Shown(value), "WIDESTRING NULL");
    EXPECT_EQ(value.AsString(), "");
    EXPECT_EQ(value.StrLen(), -1);
    value.SetAsKESTime(0);
    EXPECT_TRUE(value.IsNull());
}

TEST(Variant, ALinkFollowsItsBytesButNeverWritesToThem) {
    platform::TByteVector column = FromHex("6162 00 7a7a");
    TKESVariant value;
    value.LinkData(column, bftVarchar);
    const TKESVariant copy = value;
    column[0] = std::byte{'x'};
    EXPECT_EQ(value.StrLen(), 2);
    value.Add(copy);
    EXPECT_EQ(Shown(value), "STRING xbab");
    EXPECT_EQ(column, FromHex("7862 00 7a7a"));

    value.LinkData(FromHex("6100 6200 63"), bftWideChar);
    EXPECT_EQ(test::ToHex(value.Data()), "610062000000");
}

TEST(Variant, MayBeGivenItsOwnBytes) {
    const std::string half(30, 'x');
    TKESVariant value = Text("-" + half);
    value.SetData(value.Data().subspan(1), bftVarchar);
    value.Assign(value);
    value.Add(value);
    value.Add(value);
    EXPECT_EQ(value.AsString(), half + half + half + half);
}

TEST(Variant, HoldsSmallValuesInsideItself) {
    for (const TKESVariant& value : {Float(1, bftExtended), Moment(1, 1), Text(std::string(32, 'x'))}) {
        const auto object = std::as_bytes(std::span(&value, 1));
        EXPECT_TRUE(value.Data().data() >= &object.front() && value.Data().data() <= &object.back()) << Shown(value);
    }
}

TEST(Variant, IsANullOfItsTypeOnceMovedFrom) {
    for (TKESVariant value : {Text(std::string(50, 'x')), Text("x"), Int(1)}) {
        const std::string shown = Shown(value);
        TKESVariant moved = std::move(value);
        EXPECT_EQ(Shown(moved), shown);
        EXPECT_TRUE(value.IsNull());  // NOLINT(bugprone-use-after-move)
        EXPECT_EQ(value.DataType(), moved.DataType());
        EXPECT_EQ(value.StrLen(), -1);
    }
}

TEST(Variant, CopiesItsBytesOnlyWhereTheyFit) {
    platform::TByteVector field = FromHex("ffffffff");
    EXPECT_KES_ERROR(20056, Text("abcd").CopyDataToAddress(field));
    EXPECT_FALSE(TKESVariant(bftVarchar).CopyDataToAddress(field));
    EXPECT_TRUE(Text("ab").CopyDataToAddress(field));
    EXPECT_EQ(test::ToHex(field), "616200ff");
}

TEST(Variant, NarrowsAWideTextOnlyWithoutLoss) {
    for (const auto& [text, result] : {std::pair{"žák", "STRING žák"}, std::pair{"Ω", "WIDESTRING Ω"}}) {
        TKESVariant value = Wide(text);
        value.TryToReduceWideStringToAnsiString();
        EXPECT_EQ(Shown(value), result);
    }
}

TEST(Variant, ExchangesValuesWithThePlatformVariant) {
    for (const TVariant& given :
         {TVariant::Null(), TVariant(std::int8_t{-1}), TVariant(std::uint16_t{7}), TVariant(std::int64_t{1} << 40),
          TVariant(2.5), TVariant(true), TVariant(platform::TDateTime{2.25}), TVariant(platform::TAnsiString("a")),
          TVariant(u"Ω")}) {
        TKESVariant value;
        value.SetAsVariant(given);
        EXPECT_EQ(value.AsVariant(), given) << Shown(value);
    }
    EXPECT_KES_ERROR(30113, TKESVariant().SetAsVariant(TVariant::ArrayOf({1})));
    EXPECT_KES_ERROR(30114, Text("a", bftClob).AsVariant());
    EXPECT_KES_ERROR(30052, Raw(bftBlob, "61").AsVariant());
}

constexpr auto Add = &TKESVariant::Add;
constexpr auto Sub = &TKESVariant::Sub;
constexpr auto Mul = &TKESVariant::Mul;
constexpr auto Division = &TKESVariant::Division;
using TOperation = void (TKESVariant::*)(const TKESVariant&);
constexpr std::int64_t Lowest64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t Lowest32 = std::numeric_limits<std::int32_t>::min();

TEST(VariantArithmetic, ComputesInTheCommonType) {
    const TKESVariant null;
    const struct {
        TKESVariant left;
        TOperation operation;
        TKESVariant right;
        const char* result;
    } cases[] = {{Int(5), Add, null, "INTEGER NULL"},
                 {null, Mul, Int(5), "Unknown NULL"},
                 {Text("ab"), Add, null, "STRING ab"},
                 {TKESVariant(bftVarchar), Add, Int(5), "INTEGER 5"},
                 {Int(1), Add, Wide("Ω"), "WIDESTRING 1Ω"},
                 {Text("a"), Add, Float(0.5), "STRING a0,5"},
                 {Whole(bftSignedInt8, 100), Add, Whole(bftSignedInt8, 100), "SHORTINT -56"},
                 {Whole(bftSignedInt64, Lowest64), Sub, Int(1), "LARGEINT 9223372036854775807"},
                 {Whole(bftSignedInt16, -5), Add, Whole(bftUnsignedInt16, 1), "INTEGER -4"},
                 {Int(-7), Division, Int(2), "INTEGER -3"},
                 {Int(7), Division, Float(2), "FLOAT 3.5"},
                 {Float(1.5), Mul, Float(2, bftCurrency), "CURRENCY 3"},
                 {Truth(false), Mul, Truth(true), "LOGICAL ffff"},
                 {Whole(bftDate, 10), Add, Float(1.9), "DATE 11"},
                 {Whole(bftTime, 86000000), Add, Int(1000000), "TIME 87000000"},
                 {Whole(bftDate, 734403), Add, Whole(bftTime, 3600000), "DATETIME 734403+3600000"},
                 {Moment(10, 80000000), Add, Moment(0, 10000000), "DATETIME 11+3600000"},
                 {Moment(10, 3600000), Sub, Moment(0, 7200000), "DATETIME 10+-3600000"},
                 {Moment(734403, 0), Add, Float(-0.25), "DATETIME 734402+64800000"}};
    for (auto c : cases) {
        (c.left.*c.operation)(c.right);
        EXPECT_EQ(Shown(c.left), c.result);
    }
}

TEST(VariantArithmetic, RaisesWhereThereIsNoResult) {
    const struct {
        TKESVariant left;
        TOperation operation;
        TKESVariant right;
        int code;
    } cases[] = {{Text("a"), Sub, Int(1), 30125},
                 {Text("a"), Mul, Int(1), 30126},
                 {Int(1), Division, Text("1"), 30127},
                 {Truth(true), Add, Whole(bftDate, 1), 30052},
                 {Int(7), Division, Int(0), 30128},
                 {Float(7), Division, Int(0), 30128},
                 {Float(1e300), Division, Float(1e-300), 30128},
                 {Int(Lowest32), Division, Int(-1), 30128},
                 {Whole(bftSignedInt64, Lowest64), Division, Int(-1), 30128},
                 {Moment(10, 10), Division, Int(2), 30128}};
    for (auto c : cases) EXPECT_KES_ERROR(c.code, (c.left.*c.operation)(c.right)) << Shown(c.right);
    EXPECT_THROW(Float(1e300).Mul(Float(1e300)), platform::EFloatOverflow);
}

TEST(VariantArithmetic, NegatesWithoutWrapping) {
    const struct {
        TKESVariant value;
        const char* result;
    } cases[] = {{Whole(bftUnsignedInt8, 200), "SMALLINT -200"},
                 {Whole(bftUnsignedInt32, 4000000000), "LARGEINT -4000000000"},
                 {Float(1.5, bftSingle), "SINGLE -1.5"},
                 {Truth(true), "LOGICAL 0000"},
                 {TKESVariant(bftTime), "TIME NULL"}};
    for (auto c : cases) {
        c.value.InvertValue();
        EXPECT_EQ(Shown(c.value), c.result);
    }
    EXPECT_KES_ERROR(30123, Whole(bftTime, 1).InvertValue());
    EXPECT_THROW(Int(Lowest32).InvertValue(), platform::EIntOverflow);
}

TEST(VariantStream, HasTheStoredForm) {
    const struct {
        TKESVariant value;
        const char* form;
    } cases[] = {{TKESVariant(bftSignedInt32), "07 ff"},
                 {Int(1), "07 00 04000000 01000000"},
                 {Text("ž"), "03 00 02000000 9e00"},
                 {Wide("a"), "04 00 04000000 61000000"},
                 {Float(1, bftExtended), "0e 00 0a000000 0000000000000080ff3f"}};
    for (const auto& c : cases) {
        platform::TMemoryStream stream;
        c.value.SaveToStream(stream);
        EXPECT_EQ(stream.ReadAll(), FromHex(c.form)) << c.form;
        stream.SetPosition(0);
        TKESVariant loaded = Int(9);
        loaded.LoadFromStream(stream);
        EXPECT_EQ(Shown(loaded), Shown(c.value));
    }
}

TEST(VariantStream, RefusesADamagedForm) {
    const struct {
        const char* form;
        int code;
    } cases[] = {{"", 10183},
                 {"63 ff", 10183},
                 {"00 00 01000000 00", 10183},
                 {"07", 10184},
                 {"07 00 0400", 10185},
                 {"07 00 ffffffff", 10185},
                 {"03 00 ffffff7f 61", 10185},
                 {"07 00 02000000 0100", 10185},
                 {"03 00 00000000", 30286}};
    TKESVariant value;
    for (const auto& c : cases) {
        platform::TMemoryStream stream(FromHex(c.form));
        EXPECT_KES_ERROR(c.code, value.LoadFromStream(stream)) << c.form;
    }
    platform::TMemoryStream unterminated(FromHex("03 00 02000000 6162"));
    value.LoadFromStream(unterminated);
    EXPECT_EQ(test::ToHex(value.Data()), "616200");
}

}  // namespace
}  // namespace kes
