// Values are made, copied and compared for every row of every query, so these must not take heap blocks. This
// program counts every block that operator new hands out, and can refuse large ones.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/foundation/values/variant.hpp"
#include "platform/base/scope.hpp"
#include "tests/engine/foundation/values/sample_values.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/heap/replaced_heap.hpp"

namespace {

std::size_t BlocksTaken = 0;
/// Blocks above this size are refused, as when the memory is used up.
std::size_t LargestBlock = SIZE_MAX;

}  // namespace

namespace test {

void* TakeBlock(std::size_t size, std::size_t alignment) noexcept {
    if (size > LargestBlock) return nullptr;
    ++BlocksTaken;
    return AllocateBlock(size, alignment);
}

}  // namespace test

namespace kes {
namespace {

/// The heap blocks that `work` takes.
template <class TWork>
std::size_t BlocksTakenBy(TWork work) {
    const std::size_t before = BlocksTaken;
    work();
    return BlocksTaken - before;
}

TEST(ValueAllocation, NumbersDatesAndShortTextsTakeNoHeapBlock) {
    const TKESVariant values[] = {Int(-7),
                                  Whole(bftUnsignedInt8, 200),
                                  Whole(bftSignedInt64, 1LL << 40),
                                  Float(2.5),
                                  Float(1, bftExtended),
                                  Float(3, bftCurrency),
                                  Truth(true),
                                  Whole(bftDate, 734403),
                                  Whole(bftTime, 3600000),
                                  Moment(734403, 3600000),
                                  Text(std::string(39, 'x')),
                                  Text("žluťoučký kůň", bftChar),
                                  Wide("žluťoučký kůň")};
    for (const TKESVariant& value : values) {
        TKESVariant row;
        EXPECT_EQ(BlocksTakenBy([&] {
                      const TKESVariant copy = value;
                      row = copy;
                      row.Assign(value);
                      row.SetData(value.Data(), value.DataType());
                      row.LinkData(value.Data(), value.DataType());
                      TKESVariant moved = std::move(row);
                      row = std::move(moved);
                  }),
                  0)
            << Shown(value);
    }

    TKESVariant row;
    EXPECT_EQ(BlocksTakenBy([&] {
                  row.SetAsInteger(5);
                  row.SetAsAnsiString("6");
                  row.Clear();
                  row.SetAsDouble(7.5);
                  row.Clear();
                  row.SetAsKESDateTime({734403, 1});
                  row.Clear();
                  row.SetAsAnsiString("short text");
              }),
              0);
}

TEST(ValueAllocation, ALongTextKeepsItsBlockForTheValuesThatFollow) {
    const TKESVariant first = Text(std::string(200, 'x'));
    TKESVariant row;
    EXPECT_EQ(BlocksTakenBy([&] { row.Assign(first); }), 1);
    const TKESVariant next = Text(std::string(150, 'y'));
    EXPECT_EQ(BlocksTakenBy([&] {
                  row.Clear();
                  row.Assign(next);
                  row.SetAsInteger(1);
                  row.Assign(next);
              }),
              0);
}

TEST(ValueAllocation, ComparingTwoValuesTakesNoHeapBlock) {
    const std::pair<TKESVariant, TKESVariant> pairs[] = {
        {Int(1), Int(2)},
        {Whole(bftSignedInt16, -1), Whole(bftUnsignedInt32, 7)},
        {Float(1.5), Float(NAN)},
        {Float(1, bftExtended), Float(2, bftExtended)},
        {Whole(bftDate, 734403), Whole(bftDate, 734404)},
        {Moment(734403, 5), Moment(734403, 6)},
        {Truth(false), Truth(true)},
        {Text("chata"), Text("čaj")},
        {Text(std::string(300, 'a')), Text(std::string(300, 'a') + "b")},
        {Text("dlouhý obsah", bftClob), Text("dlouhý obsah!", bftClob)},
        {Wide("žák"), Wide("ŽÁK")},
        {Raw(bftBytes, "610001"), Raw(bftBytes, "610002")},
        // A column against a constant of another type, as a condition often has it.
        {Int(3), Float(2.5)},
        {Whole(bftDate, 734403), Moment(734403, 1)},
        {Float(1, bftSingle), Float(1, bftCurrency)},
        {Text("12"), Int(12)}};
    for (const auto& [a, b] : pairs) {
        EXPECT_EQ(BlocksTakenBy([&] {
                      for (const bool caseInsensitive : {false, true}) {
                          a.Compare(b, {.CaseInsensitive = caseInsensitive});
                          a.Compare(b, {.TrueFalseNullLogic = true, .CaseInsensitive = caseInsensitive});
                          b.Compare(a, {.PartialKey = true});
                          CompareValuesSign(a.View(), b.View(), {caseInsensitive, -1});
                          GetComparator(a.DataType(), caseInsensitive)(a.Data(), b.Data());
                      }
                  }),
                  0)
            << Shown(a);
    }
}

TEST(ValueAllocation, AValueThatGetsNoBlockRaisesAndStaysAsItWas) {
    const TKESVariant longText = Text(std::string(5000, 'x'), bftClob);
    TKESVariant value = Int(5);
    TKESVariant clob = longText;
    {
        const platform::TScopedValue<std::size_t> scarceMemory(LargestBlock, 1000);
        EXPECT_KES_ERROR(30054, value.Assign(longText));
        EXPECT_KES_ERROR(30054, value.SetData(longText.Data(), bftVarchar));
        EXPECT_KES_ERROR(30051, clob.Cast(bftWideVarchar));
    }
    EXPECT_EQ(Shown(value), "INTEGER 5");
    EXPECT_EQ(clob.DataType(), bftClob);
    EXPECT_EQ(clob.Content().size(), 5000U);
}

}  // namespace
}  // namespace kes
