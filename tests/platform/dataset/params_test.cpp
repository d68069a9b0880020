#include "platform/dataset/params.hpp"

#include <gtest/gtest.h>

#include "platform/dataset/database_error.hpp"
#include "platform/dataset/sql_text.hpp"

namespace platform {
namespace {

TEST(SQLText, HasMarkersOnlyOutsideStringsNamesAndComments) {
    const struct {
        const char* sql;
        std::vector<std::string> markers;
    } cases[] = {
        {"a=:x and(b>:Název,:x+?)", {"x", "Název", "x", ""}},
        {":\"a b\" :'c''d' :[e]]f]", {"a b", "c'd", "e]f"}},
        {"':a''?' \":\" [:b] `\\`:c` :d", {"d"}},
        {"-- :a\n:b /* :c */ :e /* :f", {"b", "e"}},
        {"'never closed :a", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMarkersFromSQL(c.sql), c.markers) << c.sql;
}

TEST(SQLText, NamesItsOutermostTableAndOrder) {
    const auto sql = "select (select 1 from inner order by z) from [A-D] g order by g.Název desc, [x y];";
    EXPECT_EQ(GetTableNameFromSQL(sql), "A-D");
    EXPECT_EQ(GetOrderFromSQL(sql)->Fields, "Název;x y");
    EXPECT_EQ(GetOrderFromSQL(sql)->DescFields, "Název");
    EXPECT_FALSE(GetOrderFromSQL("select * from t"));
}

TEST(Params, TakeTheValuesOfTheirNamesakes) {
    TParams old = TParams::Parse(":a ? :b ?");
    old.ParamByName("A").SetValue(1);
    old[1].SetValue("first");
    old[3].SetValue("second", ftMemo);

    TParams params = TParams::Parse("? ? ? :c :a");
    params.AssignValues(old);
    EXPECT_EQ(params[0].DataType, ftWideString);
    EXPECT_EQ(params[1].Value.AsString(), "second");
    EXPECT_FALSE(params[2].Bound || params[3].Bound);
    EXPECT_EQ(params[4].Value, TVariant(1));
    EXPECT_THROW(params.ParamByName("b"), EDatabaseError);
}

}  // namespace
}  // namespace platform
