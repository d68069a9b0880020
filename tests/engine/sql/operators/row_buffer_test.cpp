#include "engine/sql/operators/row_buffer.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace kes {
namespace {

/// One of a few dozen values of the type, among them NULL, extremes, and long ones that differ only at the end.
TKESVariant RandomValue(TKESBaseFieldType type, std::mt19937& random) {
    const int number = static_cast<int>(random() % 40) - 20;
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

TEST(RowBuffer, SortsStablyInTheOrderOfTheEngine) {
    const TKESAdvancedFieldType types[] = {aftString,   aftWideString, aftShortint, aftInteger,  aftCardinal,
                                           aftLargeint, aftSingle,     aftDouble,   aftExtended, aftDateTime};
    // Many rows are placed by the prefixes as they are finished, and few are sorted afterwards.
    const struct {
        int RowCount;
        bool SortsAtOnce;
    } cases[] = {{100, false}, {2500, false}, {100, true}, {2500, true}};
    std::mt19937 random(3);
    for (const TKESAdvancedFieldType type : types) {
        for (const auto [rowCount, sortsAtOnce] : cases) {
            TKESFieldLink first("", type, 0);
            TKESFieldLink second("", types[random() % std::size(types)], 0);
            TKESFieldLink rowNo("", aftInteger, 0);
            rowNo.MarkUsed();
            const TKESSortKeys keys = {{&first, random() % 2 == 0}, {&second, random() % 2 == 0}};
            TKESRowBuffer buffer({&rowNo}, keys);
            buffer.Clear();
            std::vector<std::vector<TKESVariant>> rows(rowCount);
            for (int i = 0; i < rowCount; ++i) {
                for (const TKESSortKey& key : keys) {
                    key.Field->SlotForWriting() = rows[i].emplace_back(RandomValue(key.Field->ValueType(), random));
                }
                rowNo.SlotForWriting().SetAsInteger(i);
                buffer.Append();
            }
            if (sortsAtOnce) {
                buffer.FinishSorted();
            } else {
                buffer.Finish();
                buffer.Sort();
            }

            const auto precedes = [&](int a, int b) {
                for (std::size_t k = 0; k < keys.size(); ++k) {
                    const int order = CompareValuesSign(rows[a][k].View(), rows[b][k].View());
                    if (order != 0) return (order < 0) != keys[k].Descending;
                }
                return false;
            };
            std::vector<int> expected(rowCount);
            std::iota(expected.begin(), expected.end(), 0);
            std::stable_sort(expected.begin(), expected.end(), precedes);
            for (int i = 0; i < rowCount; ++i) {
                buffer.Restore(i);
                ASSERT_EQ(rowNo.Value().AsInteger(), expected[i])
                    << AdvancedFieldTypeToSQLName(type) << " row " << i << (sortsAtOnce ? " at once" : "");
                if (i == 0) continue;
                ASSERT_EQ(buffer.CompareKeys(i - 1, buffer, i) < 0, precedes(expected[i - 1], expected[i]));
            }
        }
    }
}

// A key of few values without NULL, negative and positive, where the rows move into their order, with texts that make
// them long and short.
TEST(RowBuffer, MovesRowsIntoTheOrderOfASmallKey) {
    TKESFieldLink key("", aftInteger, 0);
    TKESFieldLink text("", aftString, 0);
    text.MarkUsed();
    TKESRowBuffer buffer({&key, &text}, {{&key, false}});
    buffer.Clear();
    std::mt19937 random(5);
    std::vector<std::pair<int, std::string>> rows;
    for (int i = 0; i < 5000; ++i) {
        rows.emplace_back(static_cast<int>(random() % 300) - 100, std::to_string(i) + std::string(random() % 40, 'x'));
        key.SlotForWriting().SetAsInteger(rows.back().first);
        text.SlotForWriting().SetAsString(rows.back().second);
        buffer.Append();
    }
    buffer.FinishSorted();

    std::ranges::stable_sort(rows, {}, [](const auto& row) { return row.first; });
    ASSERT_EQ(buffer.Count(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        buffer.Restore(i);
        ASSERT_EQ(key.Value().AsInteger(), rows[i].first) << "row " << i;
        ASSERT_EQ(text.Value().AsString(), rows[i].second) << "row " << i;
        if (i > 0 && rows[i - 1].first == rows[i].first) {
            ASSERT_LT(buffer.ArrivalOf(i - 1), buffer.ArrivalOf(i));
        }
    }
}

}  // namespace
}  // namespace kes
