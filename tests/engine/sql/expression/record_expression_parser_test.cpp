#include "engine/sql/expression/record_expression_parser.hpp"

#include <gtest/gtest.h>

#include "engine/foundation/record_buffer.hpp"
#include "platform/base/format.hpp"
#include "tests/engine/components/database_fixture.hpp"
#include "tests/engine/foundation/values/sample_values.hpp"

namespace kes {
namespace {

using platform::TDateTime;
using platform::TVariant;

class RecordExpression : public TDatabaseFixture {
protected:
    /// What the filter asks of the indexes of Games, as "by_year = 1978, Chess".
    std::string ScanConditions(std::string_view filter, TKESMatchOptions options = {}) {
        TKESCursor& cursor = *Games.Handle();
        const auto expression = Parser.ParseForFilter(cursor, filter, options);
        TKESScanSearchConditionArray conditions;
        expression->CreateIndexScanConditions(cursor.IndexDefs(), conditions, cursor.Session().SessionID());

        std::vector<std::string> shown;
        for (TKESScanSearchCondition& condition : conditions) {
            const TKESIndexDef& index = *cursor.IndexDefs().GetDefByObjectId(condition.IndexID);
            if (condition.Condition == scEqual && index.ColumnCount() > 1)
                expression->ExtendMultiFieldIndexCondition(condition, index);
            std::vector<std::string> key;
            for (int i = 0; i < condition.KeyFieldCount; ++i) {
                TKESVariant value;
                GetRecordFieldValue(*cursor.FieldDefs().GetDefByName(index.Columns[i].FieldName),
                                    condition.KeyRecordBuffer, value);
                key.push_back(value.IsNull() ? "NULL" : value.AsString());
            }
            constexpr const char* signs[] = {"", "=", "<", ">", "<=", ">="};
            shown.push_back(
                platform::Format("%s %s %s", index.Name, signs[condition.Condition], platform::Join(key, ", ")));
        }
        return platform::Join(shown, "; ");
    }

    TKESRecordExpressionParser Parser;
};

TEST_F(RecordExpression, AFilterShowsTheRecordsThatSatisfyIt) {
    OpenGames();
    const struct {
        const char* filter;
        const char* ids;
        TFilterOptions options = {};
    } cases[] = {{"[Year] = 1978 OR Notes LIKE 'b%'", "1 2 3"},
                 {"Name = 'P*'", "1"},
                 {"Name = 'P*'", "1 5", {foCaseInsensitive}},
                 {"Name = 'P*'", "", {foNoPartialCompare}},
                 {"Name LIKE '%C%'", "2 4 5", {foCaseInsensitive}},
                 {"Notes = '' AND LENGTH(Name) = 5", "2 4"},
                 {"Id = 2 whatever follows", "2"}};
    for (const auto& c : cases) {
        Games.SetFilterData(c.filter, c.options);
        Games.SetFiltered(true);
        EXPECT_EQ(Column(Games, "Id"), c.ids) << c.filter;
    }
}

TEST_F(RecordExpression, ABadFilterIsRefused) {
    OpenGames();
    const struct {
        const char* filter;
        int code;
    } cases[] = {{" ", 30119},
                 {"Name = :p", 30358},
                 {"Genre = 1", 30115},
                 {"= 1", 30066},
                 {"Id IN (SELECT Id FROM games)", 30066}};
    for (const auto& c : cases)
        EXPECT_KES_ERROR(c.code, Parser.ParseForFilter(*Games.Handle(), c.filter, {})) << c.filter;
}

TEST_F(RecordExpression, LocateComparesEachFieldWithItsKey) {
    OpenGames();
    const struct {
        const char* fields;
        TVariant key;
        const char* found;
        platform::TLocateOptions options = {};
    } cases[] = {{" year ; Name;", TVariant::ArrayOf({1978, "Hangman"}), "Hangman"},
                 {"Name", "pong", ""},
                 {"Name", "PAC", "pacman", {platform::loCaseInsensitive, platform::loPartialKey}},
                 {"Notes", TVariant::Null(), "Chess"},
                 {"Id", 2.5, ""}};
    for (const auto& c : cases) EXPECT_EQ(Games.Locate(c.fields, c.key, c.options) ? Name() : "", c.found) << c.fields;
    EXPECT_KES_ERROR(30112, Games.Locate("Id", TVariant::ArrayOf({1, 2})));
    EXPECT_TRUE(Games.Handle()->IsAnyRecordMatchCondition("Year", doGE, Int(1985)));
    EXPECT_FALSE(Games.Handle()->IsAnyRecordMatchCondition("Year", doGT, Int(1985)));
}

TEST_F(RecordExpression, LocateFindsDatesAndTimesByMomentOrByNumber) {
    Games.AdvFieldDefs() = {{"Day", aftDate}, {"At", aftTime}};
    Games.CreateTable();
    Games.Open();
    Games.AppendRecord({TDateTime{40000}, TDateTime{0.25}});
    EXPECT_TRUE(Games.Locate("Day;At", TVariant::ArrayOf({TDateTime{40000}, TDateTime{0.25}})));
    EXPECT_TRUE(Games.Locate("Day;At", TVariant::ArrayOf({40000, 0.25})));
    EXPECT_FALSE(Games.Locate("Day", 40000.5));
}

TEST_F(RecordExpression, OffersTheIndexesWhatTheyCanServe) {
    OpenGames();
    Games.AddIndex("blind", "Name", {}, "Name", "Name");
    const struct {
        const char* filter;
        const char* conditions;
        TKESMatchOptions options = {};
    } cases[] = {{"2 < Id AND (Id <= 4.0 AND Notes = 'x')", "pk > 2; pk <= 4"},
                 {"Name = 'Chess' AND [Year] = 1978", "by_name = Chess; by_year = 1978, Chess"},
                 {"[Year] IS NULL AND Name > 'a'", "by_year = NULL; by_name > a"},
                 {"Name IS NOT NULL", "by_name > NULL; blind < NULL"},
                 {"Name > 'a'", "blind < a", {.CaseInsensitive = true}},
                 {"UPPER(Name) = 'PONG'", "blind = PONG"},
                 {"Id > -5 AND Id BETWEEN 1 AND 3", "pk > -5; pk >= 1; pk <= 3"},
                 {"Id IN (4, 2, 3)", "pk >= 2; pk <= 4"},
                 {"1 / Id = 0 AND Id IN (4, 2) AND Id = 4", "pk = 4"},
                 {"Id <> 1 AND (Id = 1 OR Id = 2) AND Id = 2.5 AND Id > '10' AND Id = 4294967297 AND Id = [Year]", ""},
                 {"Name = 'Pong*' AND Name = 'elevenchars' AND UPPER(Name) = 'Pong'", "", {.PartialKey = true}}};
    for (const auto& c : cases) EXPECT_EQ(ScanConditions(c.filter, c.options), c.conditions) << c.filter;
}

TEST_F(RecordExpression, ADefaultIsAnExpressionOnlyWhenAllOfItComputesSomething) {
    for (const char* plain :
         {"", "123", "word", "1 + LENGTH(word)", "5 kg", "1; 2", "it's", "1 / 0", "(SELECT 1 FROM t)"}) {
        EXPECT_EQ(Parser.ParseForDefaultValueExpression(Text(plain)), nullptr) << plain;
    }
    EXPECT_EQ(Parser.ParseForDefaultValueExpression(Int(5)), nullptr);

    Games.AdvFieldDefs() = {{.Name = "Sum", .DataType = aftInteger, .DefaultValue = Text("1 + 2")},
                            {.Name = "Quote", .DataType = aftString, .Size = 5, .DefaultValue = Text(R"("a""b")")},
                            {.Name = "Made", .DataType = aftDateTime, .DefaultValue = Text("NOW")}};
    Games.CreateTable();
    Games.Open();
    for (int i = 0; i < 2; ++i) {
        Clock.Moment.Days += 0.25;
        Games.Append();
        Games.Post();
        EXPECT_EQ(Games.FieldByName("Sum").AsInteger(), 3);
        EXPECT_EQ(Games.FieldByName("Quote").AsString(), "a\"b");
        EXPECT_EQ(Games.FieldByName("Made").AsDateTime(), Clock.Moment);
    }
}

}  // namespace
}  // namespace kes
