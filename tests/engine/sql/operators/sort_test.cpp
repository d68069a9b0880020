#include "engine/sql/operators/sort.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/patience.hpp"

namespace kes {
namespace {

/// A key that may be NULL, and the number of the row.
using TRow = std::pair<std::optional<int>, int>;

/// Gives the rows of a list in its order.
class TKESAOList final : public TKESAO {
public:
    explicit TKESAOList(std::vector<TRow> rows) : FRows(std::move(rows)) {
        FRowNo.MarkUsed();
        FFieldLinks = {&FKey, &FRowNo};
    }

    TKESFieldLink& Key() { return FKey; }
    TKESFieldLink& RowNo() { return FRowNo; }

    void Execute() override { FPosition = 0; }

private:
    bool InternalNext() override {
        if (FPosition == FRows.size()) return false;
        const auto [key, rowNo] = FRows[FPosition++];
        if (key) {
            FKey.SlotForWriting().SetAsInteger(*key);
        } else {
            FKey.SlotForWriting().Clear(FKey.ValueType());
        }
        FRowNo.SlotForWriting().SetAsInteger(rowNo);
        return true;
    }

    std::vector<TRow> FRows;
    std::size_t FPosition = 0;
    TKESFieldLink FKey{"key", aftInteger, 0};
    TKESFieldLink FRowNo{"rowNo", aftInteger, 0};
};

// Sizes on both sides of the one where the rows are sorted by the digits of their prefixes, with keys of few values,
// whose first rows lie far from the order of the keys, and of many, with NULL and without.
TEST(Distinct, GivesTheFirstRowOfEachKeyInTheOrderOfTheInput) {
    const test::TTimeLimit limit;
    const struct {
        int RowCount;
        int Spread;
        bool HasNull;
    } cases[] = {{100, 7, false}, {2047, 7, false},   {2048, 7, false},  {5000, 7, false},
                 {5000, 7, true}, {2047, 4000, true}, {5000, 4000, true}};
    std::mt19937 random(11);
    for (const auto [rowCount, spread, hasNull] : cases) {
        std::vector<TRow> rows;
        for (int i = 0; i < rowCount; ++i) {
            const int number = static_cast<int>(random() % spread);
            rows.emplace_back(number == 0 && hasNull ? std::nullopt : std::optional(spread / 2 - number), i);
        }
        std::vector<TRow> expected;
        std::set<std::optional<int>> seen;
        for (const TRow& row : rows) {
            if (seen.insert(row.first).second) expected.push_back(row);
        }

        auto input = std::make_unique<TKESAOList>(rows);
        TKESFieldLink& key = input->Key();
        TKESFieldLink& rowNo = input->RowNo();
        TKESAODistinct distinct(std::move(input), {&key});
        // Twice, as a subquery's plan is executed.
        for (int turn = 0; turn < 2; ++turn) {
            std::vector<TRow> given;
            for (distinct.Execute(); distinct.Next();) {
                given.emplace_back(key.IsNull() ? std::nullopt : std::optional(key.Value().AsInteger()),
                                   rowNo.Value().AsInteger());
            }
            ASSERT_EQ(given, expected) << rowCount << " rows of " << spread << " values" << (hasNull ? " and NULL" : "")
                                       << ", turn " << turn;
        }
    }
}

}  // namespace
}  // namespace kes
