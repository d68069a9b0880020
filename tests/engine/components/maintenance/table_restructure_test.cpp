#include "tests/engine/components/maintenance/maintenance_fixture.hpp"
#include "tests/support/faulty_file_system.hpp"

namespace kes {
namespace {

class Restructure : public TMaintenanceFixture {};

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
    EXPECT_THROW(Games.RestructureTable(), platform::EDatabaseError);
    Games.OnRestructureProgress = {};
    expectUnchanged();

    TWatchingUser user;
    user.Aborts = true;
    EXPECT_FALSE(Games.RestructureTable(log = ""));
    EXPECT_EQ(log, "Terminated by User.\r\n");
    EXPECT_EQ(user.Seen, "Restructure Table... 20 closed ");
    expectUnchanged();
}

TEST_F(Restructure, KeepsTheNewTableWhenTheOldOneCannotBeDropped) {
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
    EXPECT_TRUE(log.starts_with("Error restructuring table. Cannot delete table due to error: ")) << log;
    Games.Open();
    EXPECT_EQ(Games.FieldByName("Name").Size(), 20);
    EXPECT_EQ(Games.RecordCount(), 5);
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
            // Where only the drop of the old table failed, the old one is left beside the new.
            for (const std::string& name : platform::Split(TableNames(), ' ')) {
                if (name.starts_with("OLD_numbers_")) TKESTable("db", name).DeleteTable();
            }
            ASSERT_EQ(TableNames(), "numbers") << n;
            EXPECT_TRUE(Snapshot("db", "numbers").ends_with(records)) << n;
        }
    }
}

}  // namespace
}  // namespace kes
