#include "engine/sql/operators/row_buffer.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/text.hpp"
#include "tests/support/patience.hpp"

namespace kes {
namespace {

/// One of `spread` values of the type, which come first among NULL, extremes, and long ones that differ only at the
/// end.
TKESVariant RandomValue(TKESBaseFieldType type, int spread, std::mt19937& random) {
    const int number = static_cast<int>(random() % spread) - 20;
    TKESVariant value(type);
    if (number == 19) return value;
    if (IsStringFieldType(type)) {
        const char* const beginnings[] = {"", "ch", "č", "a long beginning ", "A long beginning "};
        value.SetAsString(beginnings[random() % 5] + std::to_string(number % 4));
    } else if (type == bftDateTime) {
        value.SetAsKESDateTime({700'000 + number / 4, 10 + number % 4});
    } else if (IsFloatFieldType(type)) {
        value.SetAsDouble(number == 1 ? -0.0 : number * 1e-3);
    } else {
        value.SetAsInt64(number == -20 ? std::numeric_limits<std::int64_t>::min() : number * 1'000'003);
    }
    return value;
}

/// The row number at each position, which the column `rowNo` holds.
std::vector<std::int64_t> RowNumbersOf(const TKESRowBuffer& buffer, TKESFieldLink& rowNo) {
    std::vector<std::int64_t> rowNos;
    for (std::size_t i = 0; i < buffer.Count(); ++i) {
        buffer.Restore(i);
        rowNos.push_back(rowNo.Value().AsInteger());
    }
    return rowNos;
}

/// Whether the numbers that tell the order of arrival grow with the row numbers `rowNos` of the positions.
bool ArrivalsFollow(const TKESRowBuffer& buffer, const std::vector<std::int64_t>& rowNos) {
    std::vector<std::size_t> positions(rowNos.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::ranges::sort(positions, {}, [&](std::size_t position) { return buffer.ArrivalOf(position); });
    return std::ranges::is_sorted(positions, {}, [&](std::size_t position) { return rowNos[position]; });
}

// Sizes on both sides of the one where the sort goes by the digits of the prefixes, and first keys of few values, whose
// runs of equal prefixes go by the digits of the next key at such sizes too.
TEST(RowBuffer, SortsStablyInTheOrderOfTheEngine) {
    const test::TTimeLimit limit;
    const TKESAdvancedFieldType types[] = {aftString,   aftWideString, aftShortint, aftInteger,  aftCardinal,
                                           aftLargeint, aftSingle,     aftDouble,   aftExtended, aftDateTime};
    const struct {
        int RowCount;
        int Spread;
    } cases[] = {{100, 40}, {2047, 40}, {2048, 40}, {2500, 40}, {2047, 3}, {5000, 3}};
    std::mt19937 random(3);
    for (const TKESAdvancedFieldType type : types) {
        for (const auto [rowCount, spread] : cases) {
            TKESFieldLink first("", type, 0);
            TKESFieldLink second("", types[random() % std::size(types)], 0);
            TKESFieldLink rowNo("", aftInteger, 0);
            rowNo.MarkUsed();
            const TKESSortKeys keys = {{&first, random() % 2 == 0}, {&second, random() % 2 == 0}};
            TKESRowBuffer buffer({&rowNo}, keys);
            buffer.Clear();
            std::vector<std::vector<TKESVariant>> rows(rowCount);
            for (int i = 0; i < rowCount; ++i) {
                first.SlotForWriting() = rows[i].emplace_back(RandomValue(first.ValueType(), spread, random));
                second.SlotForWriting() = rows[i].emplace_back(RandomValue(second.ValueType(), 40, random));
                rowNo.SlotForWriting().SetAsInteger(i);
                buffer.Append();
            }
            buffer.Finish();
            const std::string where = std::string(AdvancedFieldTypeToSQLName(type)) + " of " + std::to_string(rowCount);

            std::vector<std::int64_t> expected(rowCount);
            std::iota(expected.begin(), expected.end(), 0);
            ASSERT_EQ(RowNumbersOf(buffer, rowNo), expected) << where << " as they came";
            ASSERT_TRUE(ArrivalsFollow(buffer, expected)) << where << " as they came";

            const auto precedes = [&](std::int64_t a, std::int64_t b) {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    const int order = CompareValuesSign(rows[a][k].View(), rows[b][k].View());
                    if (order != 0) return (order < 0) != keys[k].Descending;
                }
                return false;
            };
            std::stable_sort(expected.begin(), expected.end(), precedes);
            buffer.Sort();
            ASSERT_EQ(RowNumbersOf(buffer, rowNo), expected) << where;
            ASSERT_TRUE(ArrivalsFollow(buffer, expected)) << where;
            for (int i = 1; i < rowCount; ++i) {
                ASSERT_EQ(buffer.CompareKeys(i - 1, buffer, i) < 0, precedes(expected[i - 1], expected[i]))
                    << where << " row " << i;
            }
        }
    }
}

// A key of few values without NULL, negative and positive, with texts that make the rows long and short, and fill
// blocks of several sizes. A text comes back as it went in, with its terminator and nothing after it.
TEST(RowBuffer, FillsAndRestoresRowsOfASmallKey) {
    const test::TTimeLimit limit;
    TKESFieldLink key("", aftInteger, 0);
    TKESFieldLink text("", aftString, 0);
    TKESFieldLink wideText("", aftWideString, 0);
    TKESFieldLink rowNo("", aftInteger, 0);
    text.MarkUsed();
    wideText.MarkUsed();
    rowNo.MarkUsed();
    TKESRowBuffer buffer({&key, &text, &wideText, &rowNo}, {{&key, false}});
    buffer.Clear();
    std::mt19937 random(5);
    std::vector<std::pair<int, std::string>> rows;
    for (int i = 0; i < 5000; ++i) {
        rows.emplace_back(static_cast<int>(random() % 300) - 100, std::to_string(i) + std::string(random() % 40, 'x'));
        key.SlotForWriting().SetAsInteger(rows.back().first);
        text.SlotForWriting().SetAsString(rows.back().second);
        wideText.SlotForWriting().SetAsWideString(u"ž" + platform::ToWide(rows.back().second));
        rowNo.SlotForWriting().SetAsInteger(i);
        buffer.Append();
    }
    buffer.Finish();
    buffer.Sort();

    std::vector<std::int64_t> expected(rows.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::ranges::stable_sort(expected, {}, [&](std::int64_t i) { return rows[i].first; });
    ASSERT_EQ(RowNumbersOf(buffer, rowNo), expected);
    ASSERT_TRUE(ArrivalsFollow(buffer, expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        buffer.Restore(i);
        ASSERT_EQ(key.Value().AsInteger(), rows[expected[i]].first) << "row " << i;
        const std::string& expectedText = rows[expected[i]].second;
        ASSERT_EQ(text.Value().AsString(), expectedText) << "row " << i;
        ASSERT_EQ(text.Value().DataSize(), expectedText.size() + 1) << "row " << i;
        ASSERT_EQ(wideText.Value().AsWideString(), u"ž" + platform::ToWide(expectedText)) << "row " << i;
        ASSERT_EQ(wideText.Value().DataSize(), 2 * (expectedText.size() + 2)) << "row " << i;
    }
}

// Calls out of their order are the caller's mistake, which the asserts catch where they are compiled in. Each letter
// is a call: Clear, Append, Finish, Sort, Restore, and W for ArrivalOf.
TEST(RowBufferDeathTest, AssertsTheOrderOfItsCalls) {
#ifdef NDEBUG
    GTEST_SKIP() << "The asserts are compiled out.";
#endif
    TKESFieldLink key("", aftInteger, 0);
    const auto call = [](TKESRowBuffer& buffer, char letter) {
        switch (letter) {
            case 'C': return buffer.Clear();
            case 'A': return buffer.Append();
            case 'F': return buffer.Finish();
            case 'S': return buffer.Sort();
            case 'R': return buffer.Restore(0);
            default: static_cast<void>(buffer.ArrivalOf(0));
        }
    };
    for (const std::string_view calls : {"A", "F", "CFF", "CFA", "CAS", "CAR", "CAFCR", "CAFCW"}) {
        TKESRowBuffer buffer({&key}, {{&key, false}});
        EXPECT_DEATH(
            {
                for (const char letter : calls) call(buffer, letter);
            },
            "FStage")
            << calls;
    }
}

}  // namespace
}  // namespace kes
