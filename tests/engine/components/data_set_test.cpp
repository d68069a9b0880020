#include "engine/components/data_set.hpp"

#include "tests/engine/components/database_fixture.hpp"

namespace kes {
namespace {

using platform::TVariant;

class DataSet : public TDatabaseFixture {
protected:
    DataSet() { OpenGames(); }

    static void Rename(TKESTable& games, std::string_view name) {
        games.Edit();
        games.FieldByName("Name").SetAsString(name);
        games.Post();
    }
};

TEST_F(DataSet, NeedsADatabaseAndKeepsItWhileOpen) {
    TKESTable table;
    EXPECT_EQ(DatabaseErrorOf([&] { table.Open(); }), "DatabaseName property is blank");
    table.SetDatabaseName("memory");
    EXPECT_TRUE(table.InMemory());
    EXPECT_EQ(DatabaseErrorOf([&] { table.Open(); }), "Missing TableName property");
    EXPECT_EQ(table.Database(), nullptr);
    EXPECT_KES_ERROR(10271, table.Locate("a", 1));

    Games.SetDatabaseName("db");
    EXPECT_EQ(DatabaseErrorOf([&] { Games.SetDatabaseName("other"); }),
              "Cannot perform this operation on an open dataset");
}

TEST_F(DataSet, NumbersAndComparesRecordsInItsOrder) {
    const auto pong = Games.GetBookmark();
    Games.SetIndexName("by_name");
    EXPECT_EQ(Games.RecNo(), 5);
    Games.SetRecNo(2);
    EXPECT_EQ(Name(), "Hangman");
    const auto hangman = Games.GetBookmark();
    EXPECT_EQ(Games.CompareBookmarks(hangman, pong), -1);
    EXPECT_EQ(Games.CompareBookmarks({}, pong), 1);

    Games.Delete();
    EXPECT_FALSE(Games.BookmarkValid(hangman));
    EXPECT_TRUE(Games.BookmarkValid(pong));
    EXPECT_EQ(Name(), "Chess");

    Games.Insert();
    EXPECT_EQ(Games.RecNo(), -1);
    Games.FieldByName("Name").SetAsString("Zork");
    Games.SetRecNo(0);
    EXPECT_EQ(Name(), "Cesta");
    EXPECT_EQ(Games.RecordCount(), 5);
}

TEST_F(DataSet, RefusedPostCanBeCorrected) {
    Games.Append();
    EXPECT_EQ(DatabaseErrorOf([&] { Games.Post(); }), "Field 'Name' must have a value");
    Games.FieldByName("Name").SetAsString("Pong");
    Games.FieldByName("Notes").SetAsString("kept");
    EXPECT_TRUE(DatabaseErrorOf([&] { Games.Post(); }).starts_with("Kestrion Engine Error # -8 "));
    Games.FieldByName("Name").SetAsString("Pong 2");
    Games.Post();
    EXPECT_EQ(Games.FieldByName("Notes").AsString(), "kept");
    EXPECT_EQ(Games.FieldByName("Id").AsInteger(), Games.LastAutoincValue("Id"));

    Rename(Games, "Pong 3");
    Games.Delete();
    EXPECT_EQ(Games.RecordCount(), 5);
}

TEST_F(DataSet, StopsWhenAHandlerTakesTheGroundFromUnderIt) {
    using platform::TDataSet;
    const struct {
        platform::TDataSetNotifyEvent TDataSet::*event;
        std::function<void()> operation;
    } cases[] = {{&TDataSet::BeforeScroll, [&] { Games.Last(); }},
                 {&TDataSet::BeforeScroll, [&] { Games.FindKey({2}); }},
                 {&TDataSet::BeforeInsert, [&] { Games.Append(); }},
                 {&TDataSet::OnNewRecord, [&] { Games.Insert(); }},
                 {&TDataSet::BeforeEdit, [&] { Games.Edit(); }},
                 {&TDataSet::BeforePost, [&] { Games.AppendRecord({{}, "Zork"}); }},
                 {&TDataSet::BeforeDelete, [&] { Games.Delete(); }}};
    Games.SetIndexName("pk");
    for (const auto& c : cases) {
        Games.*c.event = [](TDataSet& games) { games.Close(); };
        EXPECT_THROW(c.operation(), platform::EException);
        EXPECT_FALSE(Games.Active());
        Games.*c.event = {};
        Games.Open();
    }

    Games.BeforePost = [](TDataSet& games) { games.Cancel(); };
    EXPECT_KES_ERROR(10030, Rename(Games, "Tennis"));
    EXPECT_EQ(Column(Games, "Name"), "Pong Chess Hangman Cesta pacman");
}

TEST_F(DataSet, NoticesWhatAnotherUserDoes) {
    TOtherUser other(File);
    other.Games.Edit();
    EXPECT_EQ(DatabaseErrorOf([&] { Games.Edit(); }), "Kestrion Engine Error # -12 Record is locked");
    Rename(other.Games, "Tennis");
    EXPECT_EQ(RecordErrorOf([&] { Games.Edit(); }), TKESRecordError::UpdateRecordModified);
    EXPECT_EQ(RecordErrorOf([&] { Games.Delete(); }), TKESRecordError::DeleteRecordModified);
    Games.Refresh();
    EXPECT_EQ(Name(), "Tennis");

    other.Games.Delete();
    EXPECT_EQ(RecordErrorOf([&] { Games.Edit(); }), TKESRecordError::UpdateRecordDeleted);
    EXPECT_FALSE(Games.GetCurrentRecord());
    Games.Refresh();
    EXPECT_EQ(Name(), "Chess");
}

TEST_F(DataSet, GoesOnFromARecordThatAnotherUserHasDeleted) {
    for (const char* index : {"", "by_name"}) {
        Games.SetIndexName(index);
        Games.SetRecNo(2);
        TOtherUser other(File);
        other.Games.SetIndexName(index);
        other.Games.SetRecNo(2);
        other.Games.Delete();
        Games.Next();
        EXPECT_EQ(Name(), other.Games.FieldByName("Name").AsString()) << index;
    }
}

TEST_F(DataSet, DoesNotTakeALockedTableForItsEnd) {
    TOtherUser other(File);
    ASSERT_TRUE(other.Games.Handle()->LockTable(ltRW, {}));
    EXPECT_KES_ERROR(10026, Games.Next());
    EXPECT_KES_ERROR(10026, Games.Refresh());
    EXPECT_FALSE(Games.Eof());
    other.Games.Handle()->UnlockTable(ltRW);
    Games.Next();
    EXPECT_EQ(Name(), "Chess");
}

TEST_F(DataSet, FiltersByTextAndKeepsTheOldOneWhenTheNewDoesNotParse) {
    const struct {
        const char* filter;
        TFilterOptions options;
        const char* names;
    } cases[] = {
        {"[Year] = 1978", {}, "Chess Hangman"},
        {"Name = 'pong'", {}, ""},
        {"Name = 'pong'", {foCaseInsensitive, foNoPartialCompare}, "Pong"},
        {"", {}, "Pong Chess Hangman Cesta pacman"},
        {"[Year] > 1979", {}, "Cesta pacman"},
    };
    Games.SetFiltered(true);
    for (const auto& c : cases) {
        Games.SetFilterData(c.filter, c.options);
        EXPECT_EQ(Column(Games, "Name"), c.names) << c.filter;
    }

    EXPECT_THROW(Games.SetFilter("([Year] > 0"), EKESException);
    EXPECT_EQ(Games.Filter(), "[Year] > 1979");
    Games.Close();
    Games.Open();
    EXPECT_EQ(Games.RecordCount(), 2);

    Games.Edit();
    Games.FieldByName("Year").SetAsInteger(1900);
    Games.Post();
    EXPECT_EQ(Name(), "pacman");
    Games.SetFiltered(false);
    EXPECT_EQ(Games.RecordCount(), 5);
}

TEST_F(DataSet, FiltersByHandlerAndAsksItAgainOnRefresh) {
    int year = 1978;
    Games.SetOnFilterRecord([&](platform::TDataSet& games, bool& accept) {
        accept = games.FieldByName("Year").AsInteger() == year || games.FieldByName("Notes").AsString() == "bats";
        if (year == 0) throw platform::EException("Broken");
    });
    EXPECT_EQ(Games.RecordCount(), 5);
    Games.SetFiltered(true);
    EXPECT_EQ(Column(Games, "Name"), "Pong Chess Hangman");
    EXPECT_EQ(Games.RecordCount(), 3);

    year = 0;
    Games.Refresh();
    EXPECT_EQ(Column(Games, "Name"), "Pong");
    EXPECT_EQ(User.Messages.at(0), "Broken");
    Games.SetOnFilterRecord({});
    EXPECT_EQ(Games.RecordCount(), 5);
}

TEST_F(DataSet, FindsByTheFilterTextWithoutHidingAnything) {
    Games.SetFilter("[Year] = 1978");
    EXPECT_TRUE(Games.FindNext() && Games.FindNext());
    EXPECT_FALSE(Games.FindNext());
    EXPECT_EQ(Name(), "Hangman");
    Games.Next();
    EXPECT_EQ(Name(), "Cesta");
    EXPECT_TRUE(Games.FindFirst());
    EXPECT_FALSE(Games.FindPrior());
    EXPECT_TRUE(Games.FindLast());
    EXPECT_EQ(Name(), "Hangman");
}

TEST_F(DataSet, LocatesAndLooksUp) {
    EXPECT_TRUE(Games.Locate("Year;Name", TVariant::ArrayOf({1978, "Hangman"})));
    EXPECT_FALSE(Games.Locate("Name", "PAC", {platform::loPartialKey}));
    EXPECT_EQ(Games.Lookup("Id", 1, "Year;Notes"), TVariant::ArrayOf({1972, platform::ToAnsi("bats")}));
    EXPECT_TRUE(Games.Lookup("Id", 9, "Name").IsNull());
    Games.Next();
    EXPECT_EQ(Name(), "Cesta");
    EXPECT_TRUE(Games.Locate("Name", "PAC", {platform::loPartialKey, platform::loCaseInsensitive}));
    Games.Prior();
    EXPECT_EQ(Name(), "Cesta");
}

TEST_F(DataSet, KeepsTheRowsOfAGridThroughEdits) {
    platform::TDataSource source;
    platform::TDataLink grid;
    source.SetDataSet(&Games);
    grid.SetDataSource(&source);
    grid.SetBufferCount(3);
    const auto rows = [&] {
        std::string text;
        for (int row = 0; row < grid.RecordCount(); ++row) {
            grid.ReadRecord(row, [&] { text += Name() + Games.FieldByName("Notes").AsString() + " "; });
        }
        return text;
    };

    Games.SetIndexName("by_name");
    EXPECT_EQ(rows(), "Chess pacman Pongbats ");
    Games.FindKey({"pacman"});
    Games.Edit();
    Games.FieldByName("Notes").SetAsString("dots");
    EXPECT_EQ(rows(), "Chess pacmandots Pongbats ");
    Rename(Games, "Asteroids");
    EXPECT_EQ(rows(), "Asteroidsdots Cesta Hangman ");
}

TEST_F(DataSet, ServesAProvider) {
    EXPECT_EQ(Games.PSGetKeyFields(), "Id");
    EXPECT_EQ(Games.PSGetDefaultOrder()->Name, "pk");
    Games.SetIndexFieldNames("Year");
    EXPECT_EQ(Games.PSGetDefaultOrder()->Name, "by_year");

    platform::TParams params;
    params.Add({.Name = "Year"}).SetValue(1978);
    Games.PSStartTransaction();
    EXPECT_EQ(Games.PSExecuteStatement("DELETE FROM games WHERE [Year] = :Year", params), 2);
    EXPECT_TRUE(Games.PSInTransaction());
    Games.PSEndTransaction(false);

    params.Add({.Name = "Name"}).SetValue("Chess");
    Games.PSSetParams(params);
    EXPECT_EQ(Column(Games, "Id"), "2");
}

}  // namespace
}  // namespace kes
