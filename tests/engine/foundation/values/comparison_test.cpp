#include "engine/foundation/values/comparison.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/engine/foundation/values/sample_values.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

TEST(ValueComparison, OrdersRisingValuesWithNullFirst) {
    const TKESVariant null;
    const std::vector<TKESVariant> rising[] = {
        {null, Text("a"), Text("A", bftChar), Text("cukr", bftClob), Text("čaj"), Text("hora"), Text("chata"),
         Text("i")},
        {Wide("B"), Text("a", bftWideClob), Wide("ab"), Wide("z"), Wide("č")},
        {null, Whole(bftSignedInt64, -(1LL << 40)), Whole(bftSignedInt16, -1), Whole(bftUnsignedInt8, 200),
         Whole(bftUnsignedInt16, 65535), Whole(bftUnsignedInt32, 4000000000)},
        {Float(-INFINITY), Float(-1, bftSingle), Int(0), Float(0.5, bftCurrency), Float(1, bftExtended),
         Float(INFINITY), Float(NAN)},
        {Text("2011-09-22"), Whole(bftDate, 734403), Moment(734403, 1), Moment(734404, 0)},
        {Int(10), Text("5"), Int(6)},
        {Truth(false), Raw(bftLogical, "0100")},
    };
    for (std::size_t set = 0; set < std::size(rising); ++set) {
        const std::vector<TKESVariant>& values = rising[set];
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(CompareValuesSign(values[i].View(), values[i].View()), 0) << Shown(values[i]);
            if (i == 0) continue;
            EXPECT_EQ(CompareValuesSign(values[i - 1].View(), values[i].View()), -1) << Shown(values[i]);
            EXPECT_EQ(CompareValuesSign(values[i].View(), values[i - 1].View()), 1) << Shown(values[i]);
        }
    }
}

TEST(ValueComparison, HonoursItsOptions) {
    const TKESVariant null;
    const struct {
        TKESVariant left;
        TKESVariant right;
        TKESCompareOptions options;
        TKESCompareResult result;
    } cases[] = {{Text("ŽÁK"), Text("žák"), {.CaseInsensitive = true}, cmprEqual},
                 {Wide("abc"), Wide("ABC"), {.CaseInsensitive = true}, cmprEqual},
                 {Wide("é"), Wide("É"), {.CaseInsensitive = true}, cmprGreater},
                 {Text("chata"), Text("c"), {.PartialKey = true}, cmprEqual},
                 {Text("ab"), Text("abc"), {.PartialKey = true}, cmprLower},
                 {Wide("abc"), Text("ab"), {.PartialKey = true}, cmprEqual},
                 {Int(123), Text("12"), {.PartialKey = true}, cmprEqual},
                 {Truth(true), Raw(bftLogical, "0100"), {}, cmprEqual},
                 {Raw(bftBytes, "610001"), Raw(bftBytes, "610002"), {}, cmprEqual},
                 {null, null, {}, cmprEqual},
                 {null, Int(1), {}, cmprLower},
                 {null, null, {.TrueFalseNullLogic = true}, cmprBothNull},
                 {null, Int(1), {.TrueFalseNullLogic = true}, cmprLeftNull},
                 {Int(1), null, {.TrueFalseNullLogic = true}, cmprRightNull}};
    for (const auto& c : cases) EXPECT_EQ(c.left.Compare(c.right, c.options), c.result) << Shown(c.left);
}

TEST(ValueComparison, RefusesWhatHasNoOrder) {
    EXPECT_KES_ERROR(30044, Truth(true).Compare(Whole(bftDate, 1)));
    EXPECT_KES_ERROR(30047, Raw(bftVarBytes, "01").Compare(Raw(bftVarBytes, "01")));
    EXPECT_KES_ERROR(30051, Whole(bftDate, 1).Compare(Text("soon")));
}

TEST(ValueComparison, AComparatorStopsAtTheTerminatorOrAtTheEnd) {
    EXPECT_EQ(GetComparator(bftVarchar)(test::FromHex("6162 00 7a"), test::FromHex("6162")), 0);
    EXPECT_EQ(GetComparator(bftWideChar)(test::FromHex("6100 0000 7a00"), test::FromHex("6100 7a")), 0);
}

}  // namespace
}  // namespace kes
