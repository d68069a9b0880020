#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/format.hpp"
#include "tests/engine/sql/sql_fixture.hpp"

namespace kes {
namespace {

using platform::Format;

// The model: nested loops over rows that have a place for the columns a and b of every table.

constexpr int TableCount = 4;
using TRow = std::array<std::optional<int>, 2 * TableCount>;
using TRows = std::vector<TRow>;

struct TCondition {
    std::string SQL;
    std::function<bool(const TRow&)> Holds;
};

struct TRelation {
    std::string SQL;
    TRows Rows;
};

TRows JoinRows(const TRows& left, const TRows& right, const TCondition& on, bool keepsLeft, bool keepsRight) {
    TRows rows;
    std::vector<bool> rightHasPartner(right.size());
    for (const TRow& leftRow : left) {
        const std::size_t countBefore = rows.size();
        for (std::size_t r = 0; r < right.size(); ++r) {
            TRow row = leftRow;
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = row[i] ? row[i] : right[r][i];
            if (!on.Holds(row)) continue;
            rows.push_back(row);
            rightHasPartner[r] = true;
        }
        if (keepsLeft && rows.size() == countBefore) rows.push_back(leftRow);
    }
    for (std::size_t r = 0; r < right.size(); ++r) {
        if (keepsRight && !rightHasPartner[r]) rows.push_back(right[r]);
    }
    return rows;
}

class Join : public TSqlFixture {
protected:
    int Below(int bound) { return static_cast<int>(FRandom() % bound); }

    void CreateTables(int maxRowCount) {
        for (int table = 0; table < TableCount; ++table) {
            Execute(Format("DROP TABLE MEMORY t%d; CREATE TABLE MEMORY t%d (a INTEGER, b SMALLINT)", table, table));
            if (Below(2) == 0) Execute(Format("CREATE INDEX i ON MEMORY t%d (a, b DESC)", table));
            FTables[table].assign(Below(maxRowCount + 1), {});
            for (TRow& row : FTables[table]) {
                for (const int i : {2 * table, 2 * table + 1})
                    row[i] = Below(6) == 0 ? std::nullopt : std::optional(Below(3));
                Execute(Format("INSERT INTO MEMORY t%d VALUES (%s, %s)", table, Text(row[2 * table]),
                               Text(row[2 * table + 1])));
            }
        }
    }

    /// One or more tests of the columns of the tables from `begin` to before `end`.
    TCondition Condition(int begin, int end) {
        const int i = 2 * begin + Below(2 * (end - begin));
        const int j = 2 * begin + Below(2 * (end - begin));
        const auto name = [](int column) { return Format("t%d.%s", column / 2, column % 2 == 0 ? "a" : "b"); };
        const TCondition equality = {name(i) + " = " + name(j), [=](const TRow& r) { return r[i] && r[i] == r[j]; }};
        const TCondition tests[] = {
            equality,
            equality,
            equality,
            {name(i) + " <= " + name(j), [=](const TRow& r) { return r[i] && r[j] && r[i] <= r[j]; }},
            {name(i) + " IS NULL", [=](const TRow& r) { return !r[i]; }}};
        const TCondition& first = tests[Below(std::size(tests))];
        if (Below(2) == 0) return first;
        const TCondition rest = Condition(begin, end);
        return {first.SQL + " AND " + rest.SQL, [=](const TRow& r) { return first.Holds(r) && rest.Holds(r); }};
    }

    TRelation Relation(int begin, int end) {
        if (end - begin == 1) return {Format("MEMORY t%d", begin), FTables[begin]};
        const int middle = begin + 1 + Below(end - begin - 1);
        const TRelation left = Relation(begin, middle);
        const TRelation right = Relation(middle, end);
        const TCondition on = Condition(begin, end);
        const std::string kind = std::array{"INNER", "CROSS", "LEFT", "RIGHT", "FULL"}[Below(5)];
        return {
            Format("(%s %s JOIN %s ON %s)", left.SQL, kind, right.SQL, on.SQL),
            JoinRows(left.Rows, right.Rows, on, kind == "LEFT" || kind == "FULL", kind == "RIGHT" || kind == "FULL")};
    }

    static std::string Text(std::optional<int> value) { return value ? std::to_string(*value) : "NULL"; }

    static std::string SortedText(TRows rows) {
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> texts;
        for (const TRow& row : rows) {
            std::vector<std::string> values;
            for (const std::optional<int>& value : row) values.push_back(Text(value));
            texts.push_back(platform::Join(values, ","));
        }
        return platform::Join(texts, " ");
    }

private:
    std::mt19937 FRandom{7};
    std::array<TRows, TableCount> FTables;
};

TEST_F(Join, GivesTheRowsOfNestedLoopsWhereverItPutsTheConditions) {
    for (int round = 0; round < 600; ++round) {
        if (round % 25 == 0) CreateTables(6);
        const int middle = 1 + Below(TableCount);
        TRelation from = Relation(0, middle);
        if (middle < TableCount) {
            const TRelation second = Relation(middle, TableCount);
            from = {from.SQL + ", " + second.SQL,
                    JoinRows(from.Rows, second.Rows, {"", [](const TRow&) { return true; }}, false, false)};
        }
        const TCondition where = Condition(0, TableCount);
        std::erase_if(from.Rows, std::not_fn(where.Holds));
        const std::string sql =
            "SELECT * FROM " + from.SQL + " WHERE " + where.SQL + " ORDER BY 1, 2, 3, 4, 5, 6, 7, 8";
        ASSERT_EQ(Rows(sql), SortedText(from.Rows)) << sql;
    }
}

TEST_F(Join, AvoidsAProductWithoutChangingTheOrderOfTheRows) {
    Execute("CREATE TABLE MEMORY n (i INTEGER, k INTEGER)");
    for (int i = 0; i < 110; ++i) Execute(Format("INSERT INTO MEMORY n VALUES (%d, %d)", i * 37 % 110, i % 50));
    const std::string where = " WHERE c.k = a.k AND b.k = c.i";
    const std::string rows = Rows("SELECT * FROM MEMORY n a, MEMORY n b, MEMORY n c" + where);
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(rows, Rows("SELECT * FROM (MEMORY n a CROSS JOIN MEMORY n b) JOIN MEMORY n c" + where));
}

}  // namespace
}  // namespace kes
