#include "engine/components/table.hpp"

#include "tests/engine/components/database_fixture.hpp"

namespace kes {
namespace {

class Table : public TDatabaseFixture {
protected:
    Table() { OpenGames(); }
};

TEST_F(Table, KeepsItsRecordThroughAChangeOfIndexAndItsIndexThroughABadOne) {
    Games.SetIndexFieldNames("year");
    EXPECT_EQ(Name(), "Pong");
    EXPECT_EQ(Games.IndexName(), "");
    EXPECT_EQ(Games.KeySize(), 4 + 11);
    Games.SetRange({1978}, {1980});

    EXPECT_KES_ERROR(10325, Games.SetIndexName("missing"));
    EXPECT_THROW(Games.SetIndexFieldNames("Notes"), platform::EDatabaseError);
    EXPECT_EQ(Column(Games, "Name"), "Hangman Chess pacman");

    Games.SetIndexFieldNames("");
    EXPECT_EQ(Column(Games, "Id"), "1 2 3 4 5");
    EXPECT_EQ(DatabaseErrorOf([&] { Games.FindKey({1}); }), "No index currently active");
}

TEST_F(Table, ReadsItsDefinitionsWhileClosed) {
    TKESTable closed("db", "games");
    closed.UpdateIndexDefs();
    EXPECT_EQ(closed.IndexDefs().Find("by_year")->Fields, "Year;Name");
    EXPECT_TRUE(closed.FieldDefs().Find("Name")->Required);
    EXPECT_EQ(closed.RestructureFieldDefs().Count(), 4);
    EXPECT_EQ(closed.Database(), nullptr);
    EXPECT_KES_ERROR(10286, closed.SetKey());
}

TEST_F(Table, FindsAKeyOrTheNearestOne) {
    Games.SetIndexName("by_year");
    EXPECT_TRUE(Games.FindKey({1978, "Chess"}));
    EXPECT_FALSE(Games.FindKey({1979}));
    Games.Prior();
    EXPECT_EQ(Name(), "Hangman");
    EXPECT_EQ(DatabaseErrorOf([&] { Games.FindKey({1, "a", 2}); }), "Field index out of range");

    Games.FindNearest({1979});
    EXPECT_EQ(Name(), "pacman");
    Games.FindNearest({2000});
    EXPECT_EQ(Name(), "Cesta");

    Games.SetKey();
    EXPECT_KES_ERROR(20019, Games.FieldByName("Id").SetAsInteger(1));
    Games.FieldByName("Year").SetAsInteger(1978);
    Games.SetKeyFieldCount(1);
    Games.SetKeyExclusive(true);
    Games.GotoNearest();
    EXPECT_EQ(Name(), "pacman");
    EXPECT_EQ(DatabaseErrorOf([&] { Games.KeyExclusive(); }), "Dataset not in edit or insert mode");

    Games.SetKey();
    Games.Cancel();
    EXPECT_TRUE(Games.GotoKey());
    EXPECT_EQ(Name(), "Hangman");
}

TEST_F(Table, AppliesARangeOnlyWhenAskedAndOnlyWhenItIsAnother) {
    Games.SetIndexName("by_year");
    Games.SetRange({1972}, {1978});
    EXPECT_EQ(Column(Games, "Name"), "Pong Hangman Chess");
    Games.ApplyRange();
    EXPECT_EQ(Name(), "Chess");

    Games.EditRangeStart();
    Games.SetKeyExclusive(true);
    Games.Post();
    EXPECT_EQ(Games.RecordCount(), 3);
    Games.ApplyRange();
    EXPECT_EQ(Column(Games, "Name"), "Hangman Chess");

    Games.CancelRange();
    EXPECT_EQ(Name(), "Chess");
    EXPECT_EQ(Games.RecordCount(), 5);
    Games.SetRange({1990}, {1999});
    EXPECT_TRUE(Games.IsEmpty());
    Games.CancelRange();
    EXPECT_EQ(Name(), "Pong");
}

TEST_F(Table, ShowsOneRecordOfEachValueWhenDistinct) {
    Games.ApplyDistinct({{"Year"}});
    EXPECT_EQ(Games.IndexName(), "by_year");
    EXPECT_EQ(Column(Games, "Year"), "1972 1978 1980 1985");

    TKESTable twin("db", "games");
    twin.Open();
    twin.ApplyDistinct(Games);
    EXPECT_EQ(twin.RecordCount(), 4);
}

TEST_F(Table, FollowsItsMaster) {
    platform::TDataSource master;
    master.SetDataSet(&Games);
    TKESTable sameYear("db", "games");
    sameYear.SetIndexName("by_year");
    sameYear.SetMasterSource(&master);
    sameYear.SetMasterFields("Year");
    sameYear.Open();
    EXPECT_EQ(Column(sameYear, "Name"), "Pong");

    Games.Next();
    sameYear.Append();
    sameYear.FieldByName("Name").SetAsString("Invaders");
    Games.Next();
    EXPECT_EQ(DatabaseErrorOf([&] { sameYear.SetIndexName(""); }), "Field index out of range");
    EXPECT_EQ(Column(sameYear, "Name"), "Hangman Chess Invaders");

    Games.Close();
    EXPECT_EQ(sameYear.RecordCount(), 6);
    Games.Open();
    EXPECT_EQ(sameYear.RecordCount(), 1);

    platform::TDataSource detail;
    detail.SetDataSet(&sameYear);
    EXPECT_EQ(DatabaseErrorOf([&] { Games.SetMasterSource(&detail); }), "Circular datalinks are not allowed");
    EXPECT_EQ(DatabaseErrorOf([&] { master.SetDataSet(&sameYear); }), "Circular datalinks are not allowed");
}

TEST_F(Table, InMemoryCanBeEditedAndATemporaryOneOnlyFilled) {
    for (const bool temporary : {false, true}) {
        TKESTable table("memory", "numbers");
        table.SetTemporary(temporary);
        table.FieldDefs() = {{"N", platform::ftInteger}, {"Text", platform::ftMemo}};
        table.CreateTable();
        table.Open();
        table.AppendRecord({1, "one"});
        table.AppendRecord({2, "two"});
        EXPECT_EQ(Column(table, "Text"), "one two");
        EXPECT_EQ(RecordErrorOf([&] { table.Delete(); }),
                  temporary ? TKESRecordError::DeleteOnTemporaryTable : TKESRecordError::None);
    }
}

}  // namespace
}  // namespace kes
