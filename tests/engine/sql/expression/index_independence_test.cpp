#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/base/format.hpp"
#include "tests/engine/sql/sql_fixture.hpp"

namespace kes {
namespace {

using platform::Format;
using TTexts = std::vector<std::string>;

struct TColumn {
    std::string Name;
    std::string Type;
    /// What the column holds.
    TTexts Values;
    /// What it is compared with besides: values between, beyond and of other types.
    TTexts Probes;
};

const TTexts NumberProbes = {"2.5",  "-0.5", "5.0", "300", "65537", "4294967297", "16777217", "9007199254740993",
                             "'10'", "'5'",  "NULL"};
const TTexts Words = {"'a'",
                      "'A'",
                      "'b'",
                      "'cukr'",
                      "'čaj'",
                      "'Čaj'",
                      "'chata'",
                      "'hora'",
                      "'10'",
                      "'9'",
                      "'a text that is longer than a key 1'",
                      "'a text that is longer than a key 2'"};
const TTexts WordProbes = {"''",  "'c'", "'CHATA'", "'ČAJ'",
                           "'Ω'", "10",  "NULL",    "'a text that is longer than a key and than the column'"};
const TTexts DateProbes = {
    "DATE '2020-01-02'", "TIMESTAMP '2020-01-02 12:00:00'", "'2020-01-03'", "737426", "737426.5", "NULL"};

const std::vector<TColumn> Columns = {
    {"i", "INTEGER", {"-5", "0", "1", "2", "3", "5", "10", "16777216"}, NumberProbes},
    {"h", "SMALLINT", {"-1", "1", "2", "5", "9"}, NumberProbes},
    {"b", "BYTE", {"0", "2", "44", "255"}, NumberProbes},
    {"l", "LARGEINT", {"-1", "1", "4294967297", "9007199254740992", "9007199254740993"}, NumberProbes},
    {"g", "SINGLE", {"-0.5", "0.1", "2.5", "16777216"}, NumberProbes},
    {"f", "FLOAT", {"-0.5", "0.1", "2", "2.5", "10"}, NumberProbes},
    {"c", "CURRENCY", {"0.1", "2.5", "5"}, NumberProbes},
    {"s", "VARCHAR(40)", Words, WordProbes},
    {"w", "WIDESTRING(40)", Words, WordProbes},
    {"d", "DATE", {"DATE '2020-01-01'", "DATE '2020-01-02'", "DATE '2020-01-03'"}, DateProbes},
    {"ts", "TIMESTAMP", {"DATE '2020-01-02'", "TIMESTAMP '2020-01-02 12:00:00'", "DATE '2020-01-03'"}, DateProbes},
};

class IndexIndependence : public TSqlFixture {
protected:
    IndexIndependence() {
        std::string definitions = "id INTEGER";
        for (const TColumn& column : Columns) definitions += ", " + column.Name + " " + column.Type;
        Execute(Format("CREATE TABLE plain (%s); CREATE TABLE indexed (%s)", definitions, definitions));
        for (const char* key : {"i, h", "h DESC, s", "b", "l DESC", "g", "f, i DESC", "c", "s", "s DESC NOCASE, i",
                                "w DESC", "w NOCASE", "d, b", "ts DESC"}) {
            Execute(Format("CREATE INDEX [%s] ON indexed (%s)", key, key));
        }
        // Few enough that a correlated subquery builds no index of its own on the plain table.
        for (int id = 0; id < 80; ++id) {
            std::string row = std::to_string(id);
            for (const TColumn& column : Columns) row += ", " + (Below(5) == 0 ? "NULL" : OneOf(column.Values));
            Execute(Format("INSERT INTO plain VALUES (%s); INSERT INTO indexed VALUES (%s)", row, row));
        }
    }

    /// Whether the query, with each table's name for its "%s", gives the same rows. A query that fails on the plain
    /// table may succeed on the other, where the record at fault need not be looked at.
    testing::AssertionResult GivesTheSameRows(const std::string& query) {
        std::string expected;
        try {
            expected = Rows(Format(query, "plain"));
        } catch (const EKESException&) {
            return testing::AssertionSuccess();
        }
        if (expected.find_first_of("0123456789") != std::string::npos) ++QueriesWithRows;
        const std::string actual = Rows(Format(query, "indexed"));
        if (actual == expected) return testing::AssertionSuccess();
        return testing::AssertionFailure() << query << "\nplain:   " << expected << "\nindexed: " << actual;
    }

    std::string Predicate() {
        const TColumn& column = OneOf(Columns);
        const auto constant = [&] { return OneOf(Below(2) == 0 ? column.Values : column.Probes); };
        const std::string first = constant();
        const std::string second = constant();
        const std::string sign = OneOf(Signs);
        switch (Below(9)) {
            case 0: return column.Name + OneOf(TTexts{" IS NULL", " IS NOT NULL"});
            case 1: return Format("%s BETWEEN %s AND %s", column.Name, first, second);
            case 2: return Format("%s IN (%s, %s)", column.Name, first, second);
            case 3: return Format("%s(%s) %s %s", OneOf(TTexts{"UPPER", "LOWER"}), column.Name, sign, first);
            case 4: return Format("%s %s %s", first, sign, column.Name);
            case 5: return Format("%s %s %s AND %s <= %s", column.Name, sign, first, column.Name, second);
            default: return Format("%s %s %s", column.Name, sign, first);
        }
    }

    std::size_t Below(std::size_t limit) { return FRandom() % limit; }
    template <class T>
    T OneOf(const std::vector<T>& choices) {
        return choices[Below(choices.size())];
    }

    const TTexts Signs = {"=", "=", "=", "<", "<=", ">", ">=", "<>"};
    int QueriesWithRows = 0;

private:
    std::mt19937 FRandom{2011};
};

TEST_F(IndexIndependence, AConditionSelectsTheSameRows) {
    for (int round = 0; round < 1500; ++round) {
        std::string condition = Predicate();
        for (std::size_t more = Below(3); more > 0; --more)
            condition += (Below(6) == 0 ? " OR " : " AND ") + Predicate();
        ASSERT_TRUE(GivesTheSameRows("SELECT id FROM %s WHERE " + condition + " ORDER BY id"));
    }
    EXPECT_GT(QueriesWithRows, 600);
}

TEST_F(IndexIndependence, AnyTwoColumnsPairTheSameRows) {
    for (const TColumn& inner : Columns) {
        for (const TColumn& outer : Columns) {
            const std::string left = "x." + inner.Name;
            const std::string right = "o." + outer.Name;
            ASSERT_TRUE(GivesTheSameRows("SELECT (SELECT SUM(x.id) FROM %s x WHERE " + left + OneOf(Signs) + right +
                                         ") FROM plain o WHERE o.id < 20"));
            // An integer computed from the outer row is a key too.
            ASSERT_TRUE(GivesTheSameRows("SELECT (SELECT COUNT(*) FROM %s x WHERE " + left + OneOf(Signs) + "1 - " +
                                         right + " * o.h) FROM plain o WHERE o.id < 20"));
            ASSERT_TRUE(GivesTheSameRows("SELECT SUM(x.id * o.id) FROM plain o, %s x WHERE " + left + " = " + right));
        }
    }
    EXPECT_GT(QueriesWithRows, 100);
}

}  // namespace
}  // namespace kes
