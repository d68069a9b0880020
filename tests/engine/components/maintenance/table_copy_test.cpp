#include "tests/engine/components/maintenance/maintenance_fixture.hpp"
#include "tests/platform/dataset/number_set.hpp"

namespace kes {
namespace {

using platform::TComponent;
using platform::TDataSet;

class TableCopy : public TMaintenanceFixture {};

TEST_F(TableCopy, KeepsEveryValueIndexAndConstraintWhereverItGoes) {
    CreateEverything();
    const auto expected = Snapshot("db", "everything");
    TKESDatabase other("other", Folder / "other.ner");
    other.Password = "secret";
    other.CreateDatabase();

    EXPECT_TRUE(Everything.CopyTable("beside"));
    EXPECT_EQ(Snapshot("db", "beside"), expected);
    EXPECT_TRUE(Everything.CopyTable("by file name", {Folder / "." / "test.ner"}));
    EXPECT_EQ(Snapshot("db", "by file name"), expected);
    EXPECT_TRUE(Everything.CopyTable("everything", {other.DatabaseFileName(), "secret"}));
    EXPECT_EQ(Snapshot("other", "everything"), expected);
    EXPECT_TRUE(Everything.CopyTable("everything", {"MEMORY"}));
    EXPECT_EQ(Snapshot("MEMORY", "everything"), expected);
    EXPECT_FALSE(Everything.Active());

    TKESTable inMemory("MEMORY", "everything");
    inMemory.Open();
    EXPECT_TRUE(TKESTable("db", "imported").ImportTable(inMemory));
    EXPECT_EQ(Snapshot("db", "imported"), expected);
}

TEST_F(TableCopy, CopiesWhatTheComponentShowsAndStaysOnItsRecord) {
    OpenGames();
    Games.SetOnFilterRecord(
        [](TDataSet& games, bool& accept) { accept = games.FieldByName("Year").AsInteger() > 1975; });
    Games.SetFiltered(true);
    Games.Next();
    CreateNumbers("copy", 1);
    EXPECT_TRUE(Games.CopyTable("copy", {.OverwriteExistingTable = true, .CopyIndexes = false}));
    EXPECT_EQ(Name(), "Hangman");
    TKESTable copy("db", "copy");
    copy.Open();
    EXPECT_EQ(Column(copy, "Id"), "2 3 4 5");
    EXPECT_TRUE(copy.IndexDefs().IsEmpty());
}

TEST_F(TableCopy, RaisesOrLogsWhatKeepsItFromBeginningAndEndsWithAfterCopyAllTheSame) {
    OpenGames();
    Games.CopyTable("games", {"MEMORY"});
    int afters = 0;
    Games.AfterCopy = [&](TDataSet&) { ++afters; };
    const std::string file = File.string();
    const struct {
        std::string name;
        std::filesystem::path destination;
        int error;
        std::string entry;
    } cases[] = {{"GAMES", File, 30447, "Cannot copy table '" + file + ".games' into it self"},
                 {"games", {}, 30448, "Table '" + file + ".games' already exists"},
                 {"games", "MEMORY", 10515, "Table 'MEMORY.games' already exists"},
                 {" ", {}, 30450, "Create table '" + file + ".games' error: 'Missing TableName property'"}};
    for (const auto& c : cases) {
        EXPECT_KES_ERROR(c.error, Games.CopyTable(c.name, {c.destination}));
        std::string log;
        EXPECT_FALSE(Games.CopyTable(c.name, log, {.DestDatabaseFileName = c.destination, .IgnoreErrors = true}));
        EXPECT_EQ(log, c.entry);
    }
    // "db" is the name of a component, but of no file.
    std::string log;
    EXPECT_FALSE(Games.CopyTable("copy", log, {.DestDatabaseFileName = "db", .IgnoreErrors = true}));
    EXPECT_EQ(log, "Database file 'db' does not exist");
    EXPECT_EQ(TableNames(), "games");
    EXPECT_EQ(afters, 2 * std::ssize(cases) + 1);

    for (const char* databaseName : {"db", "MEMORY"}) {
        TKESTable table(databaseName, "games");
        EXPECT_THROW(table.CopyTable("games", {.OverwriteExistingTable = true}), EKESException);
        table.Open();
        EXPECT_EQ(table.RecordCount(), 5);
    }
}

TEST_F(TableCopy, ReportsAboutOnceAPercent) {
    CreateNumbers("numbers", 1000);
    TKESTable table("db", "numbers");
    std::vector<int> percentages;
    table.OnCopyProgress = [&](TComponent& sender, int percentDone) {
        EXPECT_EQ(&sender, &table);
        percentages.push_back(percentDone);
        return percentages.size() < 6;
    };
    std::string log;
    EXPECT_FALSE(table.CopyTable("copy", log));
    EXPECT_EQ(log, "Terminated by User.\r\n");
    EXPECT_EQ(percentages, (std::vector{0, 1, 2, 3, 4, 6}));
    EXPECT_TRUE(Snapshot("db", "copy").ends_with("N = 38000000"));
}

TEST_F(TableCopy, ShowsTheWaitDialogUnlessSilentOrReplacedByAnEvent) {
    CreateNumbers("numbers", 2);
    TKESTable table("db", "numbers");
    TWatchingUser user;
    const auto seenOfCopy = [&] {
        table.CopyTable("copy", {.OverwriteExistingTable = true, .MinProgress = 10, .MaxProgress = 20});
        return std::exchange(user.Seen, {});
    };
    EXPECT_EQ(seenOfCopy(), "Copy Table... 15 20 closed ");
    table.AfterCopy = [&](TDataSet&) { user.Seen += "after"; };
    EXPECT_EQ(seenOfCopy(), "Copy Table... 15 20 closed after");
    Db.SilentMode = true;
    EXPECT_EQ(seenOfCopy(), "after");
    Db.SilentMode = false;
    table.BeforeCopy = [&](TDataSet&) { user.Seen += "before "; };
    EXPECT_EQ(seenOfCopy(), "before after");
}

TEST_F(TableCopy, ExportLogsTheFieldsAndRecordsThatDoNotArrive) {
    OpenGames();
    TKESTable destination("MEMORY", "exported");
    const auto create = [&] {
        *destination.AdvFieldDefs().Find("Notes") = {"Notes", aftInteger};
        destination.AdvIndexDefs() = {{"one_a_year", "Year", {platform::ixUnique}}};
        destination.CreateTable();
    };
    std::string log;
    EXPECT_FALSE(Games.ExportTable(destination, create, log));
    EXPECT_EQ(Column(destination, "Name"), "Pong Chess Cesta pacman");
    EXPECT_TRUE(
        log.starts_with("Error exporting table. Cannot copy data due to error: Error copying table \"games\". "
                        "Record #1, field 'Notes' was copied with Null value due to error: "))
        << log;
    EXPECT_NE(log.find("\r\nError copying table \"games\". Record #3 was not imported due to error: "), log.npos)
        << log;

    // A table that was closed stays open after an early failure, and only then.
    destination.DeleteTable();
    Games.Close();
    EXPECT_FALSE(Games.ExportTable(
        destination, [] {}, log = ""));
    EXPECT_TRUE(log.starts_with("Error exporting table. Cannot open destination table due to error: ")) << log;
    EXPECT_TRUE(Games.Active());
    Games.Close();
    EXPECT_FALSE(Games.ExportTable(
        destination, [] { throw EKESException(1, "no room"); }, log = ""));
    EXPECT_EQ(log, "Error exporting table. Cannot create table due to error: no room - Native error: 00001\r\n");
    EXPECT_TRUE(Games.Active());
    Games.Close();
    TKESTable copy("MEMORY", "copy");
    EXPECT_TRUE(Games.ExportTable(copy, [&] { copy.CreateTable(); }));
    EXPECT_FALSE(Games.Active());
}

TEST_F(TableCopy, ImportsFromAndExportsToADatasetOfAnotherKind) {
    platform::TNumberSet source{3, 1, 2};
    source.Open();
    platform::TIndexDefs indexes;
    indexes.Add({"by_expression", "", {platform::ixExpression}});
    indexes.Add({"", "N", {platform::ixPrimary}, "N"});
    TKESTable table("db", "numbers");
    std::string log;
    EXPECT_FALSE(table.ImportTable(source, log, &indexes));
    EXPECT_EQ(log, "Cannot import index 'by_expression'. Index type is not supported, index skipped");
    EXPECT_FALSE(table.Active());
    table.SetIndexName("idxPrimaryKey");
    table.Open();
    EXPECT_EQ(Column(table, "N"), "3 2 1");

    platform::TNumberSet destination;
    EXPECT_TRUE(table.ExportTable(destination, [&] { EXPECT_EQ(destination.FieldDefs().Count(), 1); }));
    EXPECT_EQ(destination.Numbers, source.Numbers);
}

TEST_F(TableCopy, RefusesToLeaveOutAColumnThatHasNoField) {
    OpenGames();
    TKESTable names("db", "games");
    names.AddField({"Name", platform::ftString, 10});
    bool isEnded = false;
    names.AfterCopy = [&](TDataSet&) { isEnded = true; };
    EXPECT_KES_ERROR(20297, names.CopyTable("copy", {.IgnoreErrors = true}));
    EXPECT_TRUE(isEnded);
    names.UpdateIndexDefs();
    Games.Close();
    EXPECT_KES_ERROR(10499, names.RestructureTable());
    EXPECT_EQ(TableNames(), "games");
}

TEST_F(TableCopy, ImportRunsAQueryOnlyOnceAndRefusesAClosedSource) {
    CreateNumbers("numbers", 1);
    TKESQuery query("db", "INSERT INTO numbers VALUES (2); SELECT N FROM numbers");
    query.Open();
    TKESTable imported("db", "imported");
    EXPECT_TRUE(imported.ImportTable(query));
    query.Close();
    std::string log;
    EXPECT_FALSE(imported.ImportTable(query, log));
    EXPECT_TRUE(log.starts_with("Error importing table. Cannot create table due to error: ")) << log;
    imported.Open();
    EXPECT_EQ(Column(imported, "N"), "1 2");
}

}  // namespace
}  // namespace kes
