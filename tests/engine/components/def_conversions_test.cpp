#include "engine/components/def_conversions.hpp"

#include "tests/support/errors.hpp"

namespace kes {
namespace {

const platform::TFieldDefs Fields{{"A", platform::ftInteger}, {"B", platform::ftInteger}, {"C", platform::ftInteger}};

TEST(DefConversions, SpellOutAnIndexColumnByColumn) {
    const struct {
        TKESAdvIndexDef given;
        const char* descending;
        const char* caseInsensitive;
        const char* sizes;
    } cases[] = {
        {{"i", "A, B;C"}, "", "", "20;20;20"},
        {{"i", "A;B;C", {platform::ixDescending}, "", "c", "10;;5"}, "A;B;C", "C", "10;20;5"},
        {{"i", "A;B;C", {platform::ixDescending, platform::ixCaseInsensitive}, "b", "", "7"}, "B", "A;B;C", "7;20;20"},
    };
    for (const auto& c : cases) {
        const auto index = ConvertKESIndexDefToAdvIndexDef(ConvertAdvIndexDefToKESIndexDef(c.given, Fields));
        EXPECT_EQ(index.Fields, "A;B;C");
        EXPECT_EQ(index.DescFields, c.descending);
        EXPECT_EQ(index.CaseInsFields, c.caseInsensitive);
        EXPECT_EQ(index.MaxIndexedSizes, c.sizes);
        const auto options = ConvertAdvIndexDefsToIndexDefs({index})[0].Options;
        EXPECT_EQ(options.Has(platform::ixDescending), index.DescFields == "A;B;C");
    }

    EXPECT_KES_ERROR(20048, ConvertAdvIndexDefToKESIndexDef({"", "A"}, Fields));
    EXPECT_KES_ERROR(20049, ConvertAdvIndexDefToKESIndexDef({"i", ""}, Fields));
    EXPECT_KES_ERROR(20050, ConvertAdvIndexDefToKESIndexDef({"i", "A;D"}, Fields));
}

TEST(DefConversions, TurnRequirementsBoundsAndKeysIntoConstraints) {
    TKESAdvFieldDefs columns{{.Name = "A", .DataType = aftInteger, .Required = true, .BLOBBlockSize = 0}};
    columns[0].MinValue.SetAsInteger(1);
    const auto indexes =
        ConvertAdvIndexDefsToKESIndexDefs({{"pk", "A", {platform::ixPrimary}}, {"plain", "A"}}, Fields);

    const TKESTableDefs table = ConvertAdvFieldDefsToKESFieldDefs(columns, indexes);
    EXPECT_EQ(table.FieldDefs[0].BLOBBlockSize, DefaultBLOBBlockSize);
    ASSERT_EQ(table.ConstraintDefs.Count(), 3);
    EXPECT_EQ(table.ConstraintDefs[0].ConstraintType, ctNotNull);
    EXPECT_EQ(table.ConstraintDefs[1].MinValue.AsInteger(), 1);
    EXPECT_EQ(table.ConstraintDefs[2].Name, "C_PK$A");
    EXPECT_EQ(ConvertAdvFieldDefsToKESFieldDefs(columns, indexes, true).ConstraintDefs.Count(), 1);
}

TEST(AdvIndexDefs, AreNotTemporaryForHavingTheWordInTheirName) {
    const TKESAdvIndexDefs indexes{
        {"ix_contemporary", "A"}, {"Temporary_Index_{1}", "A"}, {.Name = "flagged", .Fields = "A", .Temporary = true}};
    const TKESAdvIndexDefs lasting = indexes.WithoutTemporaryIndexes();
    ASSERT_EQ(lasting.Count(), 1);
    EXPECT_EQ(lasting[0].Name, "ix_contemporary");
}

}  // namespace
}  // namespace kes
