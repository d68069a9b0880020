#include <algorithm>

#include "engine/foundation/schema/restructure_names.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "tests/engine/components/maintenance/maintenance_fixture.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

class Restructure : public TMaintenanceFixture {};

/// The file as another program has it open, through a session of its own.
struct TOtherProgram {
    explicit TOtherProgram(const std::filesystem::path& file) : Db("other", file) {
        Session.SetSessionName("other");
        Db.SetSessionName("other");
        Db.MultiUser = true;
        Db.Open();
    }

    TKESSession Session;
    TKESDatabase Db;
};

/// Puts the table aside under `copy` as the step of a restructure does, and leaves it so, as a restructure that dies
/// then would.
void PutAside(TKESDatabase& database, const std::string& tableName, const std::string& copy) {
    database.Open();
    TKESLocalCursor(*database.Handle(), tableName, {.PutsAsideForRestructure = true}).RenameTable(copy);
}

/// The new table of a restructure that died as soon as it had made it: nobody else may open it.
void CreateNewTable(TKESDatabase& database, const std::string& tableName) {
    TKESTableDefs defs;
    defs.FieldDefs.AddField("N", aftInteger);
    database.Open();
    TKESLocalCursor(*database.Handle(), tableName, {.FillsForRestructure = true}).CreateTable(defs);
}

TEST_F(Restructure, KeepsEveryValueIndexAndConstraint) {
    CreateEverything();
    const auto before = Snapshot("db", "everything");
    Everything.RenameTable(std::string(254, 'n'));
    std::string log;
    EXPECT_TRUE(Everything.RestructureTable(log)) << log;
    EXPECT_EQ(TableNames(), std::string(254, 'n'));
    EXPECT_EQ(Snapshot("db", Everything.TableName()), before);
}

TEST_F(Restructure, KnowsAColumnByItsIdentityAndNotByItsName) {
    OpenGames();
    Games.Close();
    // Name takes the name of Year, which is dropped.
    TKESAdvFieldDefs& columns = Games.RestructureFieldDefs();
    columns.DeleteFieldDef("Year");
    columns.Find("Name")->Name = "Year";
    *columns.Find("Id") = {.Name = "Id", .DataType = aftString, .Size = 3};
    columns.Add({"Score", aftInteger}).DefaultValue.SetAsInteger(7);
    Games.RestructureIndexDefs() = {{"i", "Score"}};
    std::string log;
    EXPECT_TRUE(Games.RestructureTable(log));
    EXPECT_EQ(log, "");
    Games.Open();
    EXPECT_EQ(Column(Games, "Year"), "Pong Chess Hangman Cesta pacman");
    EXPECT_EQ(Column(Games, "Id"), "1 2 3 4 5");
    EXPECT_EQ(Column(Games, "Score"), "7 7 7 7 7");
}

TEST_F(Restructure, KeepsTheRecordsThatAFilterOrAMasterHides) {
    OpenGames();
    CreateNumbers("numbers", 1);
    TKESTable master("db", "numbers");
    master.Open();
    platform::TDataSource source;
    source.SetDataSet(&master);
    Games.SetIndexName("pk");
    Games.SetMasterFields("N");
    Games.SetMasterSource(&source);
    Games.SetOnFilterRecord([](platform::TDataSet&, bool& accept) { accept = false; });
    Games.SetFiltered(true);
    Games.Close();
    const auto before = Snapshot("db", "games");

    EXPECT_TRUE(Games.RestructureTable());
    EXPECT_EQ(Snapshot("db", "games"), before);
    EXPECT_TRUE(Games.Filtered());
    EXPECT_EQ(Games.MasterSource(), &source);
    EXPECT_EQ(Games.IndexName(), "pk");
}

TEST_F(Restructure, LeavesTheOldTableWhenItFailsOrIsStopped) {
    OpenGames();
    Games.Close();
    const auto before = Snapshot("db", "games");
    const auto expectUnchanged = [&] {
        EXPECT_EQ(Games.TableName(), "games");
        EXPECT_EQ(TableNames(), "games");
        EXPECT_EQ(Snapshot("db", "games"), before);
        Games.UpdateIndexDefs();
    };
    std::string log;
    Games.RestructureFieldDefs().DeleteFieldDef("Year");
    EXPECT_FALSE(Games.RestructureTable(log));
    EXPECT_TRUE(log.starts_with("Error restructuring table. Cannot create table due to error: Cannot find index"))
        << log;
    expectUnchanged();

    Games.RestructureIndexDefs().Add({"one_a_year", "Year", {platform::ixUnique}});
    EXPECT_EQ(RecordErrorOf([&] { Games.RestructureTable(); }), TKESRecordError::ConstraintViolated);
    expectUnchanged();

    Games.OnRestructureProgress = [&](platform::TComponent&, int) {
        Db.Close();
        return true;
    };
    // Its own program has closed the database under it. The open that the undo needs then finds what a restructure
    // whose writer is gone leaves, and refuses the undo as it refuses any change; the repair puts the table back.
    EXPECT_THROW(Games.RestructureTable(), platform::EDatabaseError);
    Games.OnRestructureProgress = {};
    Db.Close();
    EXPECT_EQ(test::FileContent(File)[42], 1) << "the file is marked";
    Db.RepairDatabase();
    expectUnchanged();

    TWatchingUser user;
    user.Aborts = true;
    EXPECT_FALSE(Games.RestructureTable(log = ""));
    EXPECT_EQ(log, "Terminated by User.\r\n");
    EXPECT_EQ(user.Seen, "Restructure Table... 20 closed ");
    expectUnchanged();
}

// The old table is dropped at the first open that has the file to itself or, when that open finds the file in need of
// repair, by the repair; neither takes it for the leftover of a restructure that did not finish.
TEST_F(Restructure, KeepsTheNewTableWhenTheOldOneCannotBeDropped) {
    for (const bool markedAtTheOpen : {false, true}) {
        SCOPED_TRACE(markedAtTheOpen);
        OpenGames();
        Games.Close();
        Games.RestructureFieldDefs().Find("Name")->Size = 20;
        TKESTable inTheWay("db", "");
        Games.AfterRestructure = [&](platform::TDataSet&) {
            inTheWay.SetTableName(Games.TableName());
            inTheWay.Open();
        };
        std::string log;
        EXPECT_FALSE(Games.RestructureTable(log));
        Games.AfterRestructure = {};
        EXPECT_TRUE(log.starts_with("Error restructuring table. Cannot delete table due to error: ")) << log;
        Games.Open();
        EXPECT_EQ(Games.FieldByName("Name").Size(), 20);
        EXPECT_EQ(Games.RecordCount(), 5);
        Games.AppendRecord({6, "Tetris"});
        Games.Close();
        inTheWay.Close();
        Db.Close();
        if (markedAtTheOpen) {
            std::string content = test::FileContent(File);
            content[42] = 1;
            test::PutFile(File, content);
        }

        User.Agrees = true;
        Db.Open();
        EXPECT_FALSE(Db.Handle()->RepairNeeded());
        EXPECT_EQ(TableNames(), "games");
        if (markedAtTheOpen) {
            EXPECT_TRUE(User.Messages.back().ends_with("was dropped: a restructure had replaced it with 'games'\r\n"))
                << User.Messages.back();
        }
        Games.Open();
        EXPECT_EQ(Games.FieldByName("Name").Size(), 20);
        EXPECT_EQ(Column(Games, "Name"), "Pong Chess Hangman Cesta pacman Tetris");
        Games.Close();
        User.Agrees = false;
        Games.DeleteTable();
    }
}

TEST_F(Restructure, KeepsTheRecordsUnderTheirNameWhenTheFileFails) {
    const struct {
        test::TFileOperation operation;
        bool forGood;
    } cases[] = {{test::TFileOperation::Grow, true}, {test::TFileOperation::Write, false}};
    test::TFaultyFileSystem files;
    CreateNumbers("numbers", 3000);
    const auto before = Snapshot("db", "numbers");
    const std::string records = before.substr(before.find("N ="));
    for (const auto& c : cases) {
        for (int n = 1; n == 1 || files.HasFailed(); ++n) {
            TKESTable table("db", "numbers");
            table.UpdateIndexDefs();
            table.RestructureIndexDefs() = {{"i", "N"}};
            files.Fail(c.operation, n, c.forGood);
            bool succeeded = false;
            platform::Quietly([&] { succeeded = table.RestructureTable(); });
            files.Heal();
            EXPECT_EQ(succeeded, !files.HasFailed()) << n;
            Db.Close();
            // Where only the drop of the old table failed, the old one is left beside the new, for the repair.
            if (TableNames() != "numbers") {
                Db.Close();
                Db.RepairDatabase();
            }
            ASSERT_EQ(TableNames(), "numbers") << n;
            EXPECT_TRUE(Snapshot("db", "numbers").ends_with(records)) << n;
        }
    }
}

// A restructure whose writer is gone before its last commit leaves the old table under the name that it put it aside
// under, perhaps beside a part of the new one.
TEST_F(Restructure, LeftUnfinishedIsOfferedToTheRepairWhichPutsTheTableBack) {
    const std::string longName(230, 'g');
    const struct {
        std::string Name;
        bool WithNewTable;
        std::string PutBackAs;
    } cases[] = {{"games", false, "games"}, {"games", true, "games"}, {longName, true, longName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.PutBackAs.size());
        CreateNumbers(c.Name, 3);
        const std::string before = Snapshot("db", c.Name);
        const std::string copy = NameForOldTable(c.Name);
        PutAside(Db, c.Name, copy);
        if (c.WithNewTable) CreateNewTable(Db, c.Name);
        // While the writer lives, its restructure is not taken for one that nobody will finish.
        EXPECT_FALSE(TOtherProgram(File).Db.Handle()->RepairNeeded());
        Db.Close();
        Db.SilentMode = true;
        for (const bool alone : {true, false}) {
            Db.MultiUser = !alone;
            Db.Open();
            EXPECT_TRUE(Db.Handle()->RepairNeeded());
            // Told so, it changes nothing until the repair, be it the first to find the file so or a later one.
            std::vector<std::string> tables{copy};
            if (c.WithNewTable) tables.push_back(c.Name);
            for (const std::string& table : tables) {
                EXPECT_KES_ERROR(20302, TKESQuery("db", "INSERT INTO [" + table + "] VALUES (9)").ExecSQL());
            }
            EXPECT_KES_ERROR(20302, CreateNumbers("other", 0));
            Db.Close();
            EXPECT_EQ(test::FileContent(File)[42], 1) << "the file is marked";
        }
        Db.SilentMode = false;
        Db.MultiUser = true;
        User.Agrees = true;
        Db.Open();
        EXPECT_FALSE(Db.Handle()->RepairNeeded());
        EXPECT_EQ(TableNames(), c.PutBackAs);
        EXPECT_EQ(Snapshot("db", c.PutBackAs), before);
        EXPECT_TRUE(User.Messages.back().starts_with("Table '" + c.PutBackAs + "' was put back"))
            << User.Messages.back();
        TKESTable("db", c.PutBackAs).DeleteTable();
        User.Agrees = false;
    }
}

// A user may give a table the very name that a restructure puts a table aside under. Only the restructure's own step
// makes a table one put aside, so the table made under the old name is nobody's new table: no program is refused it,
// no open asks for a repair, and the repair keeps both tables as they are.
TEST_F(Restructure, TakesNoTableForAnOldOneByItsName) {
    CreateNumbers("t", 3);
    const std::string copy = NameForOldTable("t");
    const std::string before = Snapshot("db", "t");
    for (const std::string& sql : {"RENAME TABLE t TO [" + copy + "]", std::string("CREATE TABLE t (N INTEGER)"),
                                   std::string("INSERT INTO t (N) VALUES (7)")}) {
        TKESQuery("db", sql).ExecSQL();
    }
    {
        const TOtherProgram other(File);
        TKESQuery insert("other", "INSERT INTO t (N) VALUES (8)");
        insert.SetSessionName("other");
        EXPECT_NO_THROW(insert.ExecSQL());
    }
    Db.Close();
    Db.SilentMode = true;
    Db.Open();
    EXPECT_FALSE(Db.Handle()->RepairNeeded());
    Db.Close();
    Db.SilentMode = false;
    const std::string log = Db.RepairDatabase();
    EXPECT_NE(log.find("Table '" + copy + "' has the name of an old table that a restructure puts aside"),
              std::string::npos)
        << log;
    std::vector<std::string> names{copy, "t"};
    std::ranges::sort(names);
    EXPECT_EQ(TableNames(), platform::Join(names, " "));
    EXPECT_EQ(Snapshot("db", copy), before);
    TKESTable t("db", "t");
    t.Open();
    EXPECT_EQ(Column(t, "N"), "7 8");
    EXPECT_NO_THROW(TKESQuery("db", "INSERT INTO t (N) VALUES (9)").ExecSQL());
}

// A note that a table was replaced counts only on the entry of that table's copy: the open that has the file to itself
// drops no other table for it.
TEST_F(Restructure, DropsNoTableForANoteOnAnotherEntry) {
    CreateNumbers("t", 3);
    CreateNumbers("other", 2);
    const std::string before = Snapshot("db", "other");
    Db.Open();
    Db.Handle()->MarkReplaced("other", "t");
    Db.Close();
    Db.Open();
    EXPECT_FALSE(Db.Handle()->RepairNeeded());
    EXPECT_EQ(TableNames(), "other t");
    EXPECT_EQ(Snapshot("db", "other"), before);
}

// What the name of a copy cannot tell for sure the repair leaves as it is, and names in its log: it drops no table and
// takes no table's name on a guess. Beside each copy lies another table that nothing may touch.
TEST_F(Restructure, TheRepairTakesNoTableForAnOldOneOnAGuess) {
    const std::string longName(230, 'g');
    const std::string cut = *NameBeforeRestructure(NameForOldTable(longName));
    const struct {
        std::string Name;
        bool PutAside;
        bool WithNewTable;
        std::string Beside;
        /// Empty where the old table stays under the name of its copy.
        std::string PutBackAs;
        std::string Logged;
    } cases[] = {
        // A table that a user gave such a name.
        {"games", false, false, "games", "", "' has the name of an old table that a restructure puts aside"},
        // Nothing is left of the end of the name.
        {longName, true, false, cut + "h", "", "' is kept as it is: a restructure that did not finish put aside"},
        {longName, true, false, cut, "", "' is kept as it is: a restructure that did not finish put aside"},
        {longName, true, true, cut + "h", longName, "' was put back as it was"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Beside.size());
        CreateNumbers(c.Beside, 2);
        const std::string besideBefore = Snapshot("db", c.Beside);
        const std::string copy = NameForOldTable(c.Name);
        if (c.PutAside) {
            CreateNumbers(c.Name, 3);
            PutAside(Db, c.Name, copy);
        } else {
            CreateNumbers(copy, 3);
        }
        const std::string before = Snapshot("db", copy);
        if (c.WithNewTable) CreateNewTable(Db, c.Name);
        Db.Close();
        Db.SilentMode = true;
        Db.Open();
        EXPECT_EQ(Db.Handle()->RepairNeeded(), c.PutAside);
        Db.Close();
        Db.SilentMode = false;
        std::string content = test::FileContent(File);
        content[42] = 1;
        test::PutFile(File, content);

        User.Agrees = true;
        Db.Open();
        User.Agrees = false;
        EXPECT_FALSE(Db.Handle()->RepairNeeded());
        const std::string oldTable = c.PutBackAs.empty() ? copy : c.PutBackAs;
        std::vector<std::string> names{c.Beside, oldTable};
        std::ranges::sort(names);
        EXPECT_EQ(TableNames(), platform::Join(names, " "));
        EXPECT_EQ(Snapshot("db", c.Beside), besideBefore);
        EXPECT_EQ(Snapshot("db", oldTable), before);
        EXPECT_NE(User.Messages.back().find(c.Logged), std::string::npos) << User.Messages.back();
        for (const std::string& name : {c.Beside, oldTable}) TKESTable("db", name).DeleteTable();
    }
}

}  // namespace
}  // namespace kes
