#include "tests/engine/components/maintenance/maintenance_fixture.hpp"

namespace kes {
namespace {

class TableStructure : public TMaintenanceFixture {};

TEST_F(TableStructure, CreatesFromThePlainDefinitionsUnlessThereAreExtendedOnes) {
    Games.FieldDefs().Add({"Name", platform::ftString, 8, true});
    Games.FieldDefs().Add({"Key", platform::ftGuid});
    Games.IndexDefs().Add({"by_name", "Name", {platform::ixDescending}});
    Games.CreateTable();
    Games.Open();
    EXPECT_EQ(Games.FieldByName("Key").Size(), 38);
    EXPECT_TRUE(Games.FieldByName("Name").Required());
    EXPECT_EQ(Games.AdvIndexDefs()[0].DescFields, "Name");
    EXPECT_EQ(DatabaseErrorOf([&] { Games.CreateTable(); }), "Cannot perform this operation on an open dataset");
    Games.Close();

    Games.AdvFieldDefs() = {{"N", aftInteger, 7}, {"S", aftString, 30}};
    Games.AdvFieldDefs()[0].DefaultValue.SetAsString("12");
    Games.AdvIndexDefs() = {{.Name = "i", .Fields = "N;S", .MaxIndexedSizes = "5;10"},
                            {.Name = "j", .Fields = "S", .MaxIndexedSizes = "0"}};
    Games.CreateTable();
    Games.Open();
    ASSERT_EQ(Games.FieldCount(), 2);
    EXPECT_EQ(Games.AdvFieldDefs()[0].Size, 0);
    EXPECT_EQ(Games.AdvFieldDefs()[0].DefaultValue.DataType(), bftSignedInt32);
    EXPECT_EQ(Games.AdvIndexDefs()[0].MaxIndexedSizes, "20;10");
    EXPECT_EQ(Games.AdvIndexDefs()[1].MaxIndexedSizes, "20");
}

TEST_F(TableStructure, RefusesBadDefinitionsBeforeReplacingATable) {
    OpenGames();
    Games.Close();
    const auto before = Snapshot("db", "games");
    const struct {
        TKESAdvFieldDef column;
        int error;
        const char* defaultValue = nullptr;
    } cases[] = {{{"", aftInteger}, 30499},
                 {{"S", aftString}, 30453},
                 {{"B", aftBlob, 0, false, acaZLIB, 0}, 20257},
                 {{"B", aftMemo, 0, false, acaPPM, 10}, 20257},
                 {{"N", aftInteger}, 30051, "x"},
                 {{"N", aftInteger}, 30051, "\"x\""},
                 {{"D", aftDate}, 30051, "'tomorrow'"}};
    for (const auto& c : cases) {
        TKESTable table("db", "games");
        table.AdvFieldDefs() = {c.column};
        if (c.defaultValue) table.AdvFieldDefs()[0].DefaultValue.SetAsString(c.defaultValue);
        EXPECT_KES_ERROR(c.error, table.CreateTable());
    }
    EXPECT_THROW(TKESTable("db", "games").CreateTable(), EKESException);
    EXPECT_EQ(DatabaseErrorOf([] { TKESTable("db", " ").CreateTable(); }), "Missing TableName property");
    EXPECT_EQ(Snapshot("db", "games"), before);
}

TEST_F(TableStructure, CutsATextDefaultToTheColumnAsAGivenText) {
    Games.AdvFieldDefs() = {{"N", aftInteger}, {"S", aftString, 3}, {"W", aftWideString, 2}};
    Games.AdvFieldDefs()[1].DefaultValue.SetAsString("abcdef");
    Games.AdvFieldDefs()[2].DefaultValue.SetAsString("\"žluť\"");
    Games.CreateTable();
    Games.Open();
    Games.AppendRecord({1});
    Games.AppendRecord({2, "ghijkl", "kůň"});
    EXPECT_EQ(Column(Games, "S"), "abc ghi");
    EXPECT_EQ(Column(Games, "W"), "žl ků");
}

TEST_F(TableStructure, RenamesEmptiesAndDeletes) {
    OpenGames();
    Games.Close();
    Games.RenameField("Name", "Title");
    Games.RenameTable("hry");
    EXPECT_EQ(Games.TableName(), "hry");
    EXPECT_EQ(TableNames(), "hry");
    Games.SetIndexName("by_name");
    Games.Open();
    EXPECT_EQ(Column(Games, "Title"), "Cesta Hangman Chess pacman Pong");
    Games.Close();
    Games.EmptyTable();
    Games.Open();
    EXPECT_TRUE(Games.IsEmpty());
    Games.DeleteTable();
    EXPECT_FALSE(Games.Active());
    EXPECT_EQ(TableNames(), "");
}

TEST_F(TableStructure, OnlyEmptiesInsideATransaction) {
    OpenGames();
    Games.Close();
    Db.StartTransaction();
    EXPECT_KES_ERROR(20182, Games.CreateTable());
    EXPECT_KES_ERROR(20183, Games.DeleteTable());
    EXPECT_KES_ERROR(20181, Games.RenameTable("other"));
    EXPECT_KES_ERROR(20181, Games.RestructureTable());
    EXPECT_KES_ERROR(20179, Games.RenameField("Name", "Title"));
    EXPECT_KES_ERROR(20175, Games.AddIndex("i", "Year"));
    EXPECT_KES_ERROR(20177, Games.DeleteIndex("by_year"));
    EXPECT_KES_ERROR(20178, Games.DeleteAllIndexes());
    Games.EmptyTable();
    Db.Commit();
    Games.Open();
    EXPECT_TRUE(Games.IsEmpty());
}

TEST_F(TableStructure, ChangesTheIndexesOfAnOpenTableThatNobodyElseHasOpen) {
    OpenGames();
    EXPECT_KES_ERROR(20046, Games.AddIndex("", "Year"));
    EXPECT_KES_ERROR(20047, Games.AddIndex("i", ""));
    EXPECT_KES_ERROR(20050, Games.AddIndex("i", "Missing"));
    {
        const TOtherUser other(File);
        EXPECT_KES_ERROR(20228, Games.AddIndex("i", "Year"));
        EXPECT_KES_ERROR(20228, Games.DeleteIndex("by_year"));
        EXPECT_KES_ERROR(20228, Games.DeleteAllIndexes());
    }
    Games.AddIndex("newest", "Year, Id", {}, "Year");
    Games.SetIndexName("newest");
    EXPECT_EQ(Column(Games, "Id"), "4 5 2 3 1");
    Games.DeleteIndex("newest");
    EXPECT_EQ(Games.IndexName(), "");
    EXPECT_EQ(Column(Games, "Id"), "1 2 3 4 5");
    Games.DeleteAllIndexes();
    EXPECT_TRUE(Games.IndexDefs().IsEmpty());
    Games.AppendRecord({1, "Pong"});
}

}  // namespace
}  // namespace kes
