#include "engine/components/database.hpp"

#include "platform/system/file.hpp"
#include "platform/system/file_replacement.hpp"
#include "tests/engine/components/database_fixture.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

using Database = TDatabaseFixture;

TEST_F(Database, RefusesMisuse) {
    TKESDatabase other;
    EXPECT_EQ(DatabaseErrorOf([&] { other.Open(); }), "Database name missing");
    EXPECT_EQ(DatabaseErrorOf([&] { other.SetDatabaseName("DB"); }), "Duplicate database name 'DB'");
    other.SetDatabaseName("other");
    other.SetDatabaseFileName("/nowhere.ner");
    EXPECT_EQ(DatabaseErrorOf([&] { other.Open(); }), "Database file '/nowhere.ner' does not exist");
    EXPECT_TRUE(other.GetTablesList().empty());
    EXPECT_EQ(DatabaseErrorOf([&] { other.Commit(); }), "Cannot perform this operation on a closed database");

    Db.Open();
    EXPECT_EQ(DatabaseErrorOf([&] { Db.CreateDatabase(); }), "Cannot perform this operation on an open database");
    Db.StartTransaction();
    EXPECT_EQ(DatabaseErrorOf([&] { Db.StartTransaction(); }), "Database is already within a transaction");
    Db.Rollback();

    // A list that cannot be read is no empty one.
    Db.Handle()->MarkRepairNeeded();
    EXPECT_KES_ERROR(20302, Db.GetTablesList());
}

TEST_F(Database, AsksForThePasswordUntilItIsRightAndShowsTheSettingsOfTheFile) {
    Db.Password = "пароль";
    EXPECT_KES_ERROR(30445, Db.CreateDatabase());
    Db.Password = "žluťoučký";
    Db.CryptoAlgorithm = craBlowfish;
    Db.PageSize = 2048;
    Db.MaxConnections = 7;
    Db.CreateDatabase();

    TKESDatabase reader("reader", File);
    User.Passwords = {"wrong"};
    EXPECT_KES_ERROR(30445, reader.Open());
    User.Passwords = {"wrong", "žluťoučký"};
    reader.SilentMode = true;
    EXPECT_KES_ERROR(30445, reader.Open());
    reader.SilentMode = false;
    reader.Open();
    EXPECT_EQ(reader.CryptoAlgorithm, craBlowfish);
    EXPECT_EQ(reader.PageSize, 2048);
    EXPECT_EQ(reader.MaxConnections, 7);
    reader.Close();

    reader.Password.clear();
    reader.OnPassword = [](TKESDatabase& database) {
        database.Password = "žluťoučký";
        return true;
    };
    reader.Open();
}

TEST_F(Database, OffersOnceToRepairAFileThatWasLeftInACommit) {
    OpenGames();
    Db.Close();
    const auto patchHeader = [&](std::int64_t offset, std::string_view hex) {
        platform::FileSystem()
            .Open(File, platform::TFileAccess::ReadWrite, platform::TFileShare::Exclusive)
            ->WriteAt(offset, test::FromHex(hex));
    };
    const auto staysDirty = [&] {
        Db.Open();
        const bool dirty = Db.Handle()->RepairNeeded();
        Db.Close();
        return dirty;
    };

    patchHeader(42, "01");
    EXPECT_TRUE(staysDirty());
    User.Agrees = true;
    Db.SilentMode = true;
    EXPECT_TRUE(staysDirty());
    Db.SilentMode = false;
    EXPECT_FALSE(staysDirty());
    EXPECT_EQ(User.Messages.size(), 2U);

    int questions = 0;
    Db.OnNeedRepair = [&](TKESDatabase&) { return ++questions > 0; };
    Db.SetKeepConnection(false);
    patchHeader(42, "01");
    Games.Open();
    EXPECT_EQ(Games.RecordCount(), 5);
    Games.Close();

    patchHeader(18, "0000000000000040");  // format 2.0
    EXPECT_FALSE(staysDirty());
    EXPECT_TRUE(User.Messages.at(2).starts_with("Database file you are opening is of old format."));
    EXPECT_EQ(questions, 1);
}

// A repair that the open offers, and that cannot finish, fails the open, says why, and leaves the file needing it.
TEST_F(Database, SaysWhyTheRepairThatItOffersFailed) {
    OpenGames();
    Db.Close();
    std::string marked = test::FileContent(File);
    marked[42] = 1;
    test::PutFile(File, marked);
    User.Agrees = true;
    {
        test::TFaultyFileSystem files;
        files.BeforeOperation = [](test::TFileOperation operation, const std::filesystem::path& path) {
            if (operation == test::TFileOperation::Grow && path.extension() == ".tmp") {
                throw platform::EOSError(ENOSPC, "grow", path);
            }
        };
        std::string message;
        try {
            Db.Open();
        } catch (const EKESException& error) {
            EXPECT_EQ(error.NativeError(), 20238);
            message = error.what();
        }
        EXPECT_NE(message.find("Operation RepairDatabase failed"), std::string::npos) << message;
        EXPECT_FALSE(Db.Connected());
    }
    EXPECT_TRUE(test::FileContent(File) == marked);
    Db.Open();
    EXPECT_FALSE(Db.Handle()->RepairNeeded());
    Games.Open();
    EXPECT_EQ(Games.RecordCount(), 5);
}

TEST_F(Database, ClosesItsDataSetsAndWithoutKeepConnectionClosesAfterThem) {
    OpenGames();
    TKESQuery query("db", "SELECT * FROM games");
    query.Prepare();
    query.Open();
    Games.Edit();
    Games.FieldByName("Name").SetAsString("lost");
    Db.Close();
    EXPECT_FALSE(Games.Active() || query.Active() || query.Prepared() || Games.Database());

    Db.SetKeepConnection(false);
    Db.Open();
    Games.Open();
    query.Open();
    EXPECT_EQ(Db.DataSetCount(), 2);
    EXPECT_EQ(Name(), "Pong");
    Games.Close();
    EXPECT_TRUE(Db.Connected());
    query.Close();
    EXPECT_FALSE(Db.Connected());

    Games.SetTableName("missing");
    EXPECT_THROW(Games.Open(), EKESException);
    EXPECT_EQ(Db.GetTablesList(), std::vector<std::string>{"games"});
    EXPECT_FALSE(Db.Connected());
}

TEST_F(Database, MayBeDestroyedUnderATableThatWantsToStayOpen) {
    OpenGames();
    Db.Close();
    TKESTable table("brief", "games");
    TKESTable reopening("brief", "games");
    {
        TKESDatabase brief("brief", File);
        table.Open();
        table.BeforeClose = [](platform::TDataSet&) { throw platform::EAbort(); };
        reopening.Open();
        reopening.AfterClose = [](platform::TDataSet& self) { self.Open(); };
    }
    EXPECT_FALSE(table.Active() || reopening.Active());
    EXPECT_EQ(User.Messages.size(), 2U);
}

TEST_F(Database, LendsItsConnectionUntilItCloses) {
    Db.HandleShared = true;
    Db.Open();
    TKESDatabase borrower;
    borrower.HandleShared = true;
    borrower.SetDatabaseName("db");
    borrower.Open();
    EXPECT_EQ(borrower.Handle(), Db.Handle());
    borrower.Close();
    EXPECT_TRUE(Db.Connected());

    TKESDatabase stranger(&Sessions().OpenSession("other"));
    stranger.SetDatabaseName("db");
    EXPECT_EQ(DatabaseErrorOf([&] { stranger.SetHandle(Db.Handle()); }),
              "Database handle owned by a different session");
    borrower.SetHandle(Db.Handle());
    Db.Close();
    EXPECT_FALSE(borrower.Connected());
}

TEST_F(Database, LeavesAloneAFileInUseAndRenamesOverNone) {
    OpenGames();
    Db.Close();
    {
        const TOtherUser other(File);
        Db.DeleteDatabase();
        Db.RenameDatabase(Folder / "new.ner");
        EXPECT_ANY_THROW(Db.CreateDatabase());
        EXPECT_FALSE(Db.Connected());
    }
    platform::WriteFile(Folder / "taken.ner", {});
    Db.RenameDatabase(Folder / "taken.ner");
    EXPECT_EQ(Db.DatabaseFileName(), File);

    Db.RenameDatabase(Folder / "new.ner");
    EXPECT_TRUE(Db.TableExists("games"));
    Db.Close();
    Db.DeleteDatabase();
    EXPECT_FALSE(Db.Exists());
}

TEST_F(Database, KeepsOrUndoesATransactionAsAWhole) {
    OpenGames();
    for (const bool commit : {false, true}) {
        Db.StartTransaction();
        Games.AppendRecord({{}, commit ? "kept" : "undone"});
        Games.First();
        Games.Delete();
        commit ? Db.Commit() : Db.Rollback();
    }
    Db.Close();
    Games.SetIndexName("by_name");
    Games.Open();
    EXPECT_EQ(Column(Games, "Name"), "Cesta Hangman Chess kept pacman");
}

TEST_F(Database, ReadOnlyConnectionMakesItsTablesReadOnly) {
    OpenGames();
    Db.Close();
    Db.ReadOnly = true;
    Games.Open();
    EXPECT_TRUE(Games.ReadOnly);
    EXPECT_EQ(DatabaseErrorOf([&] { Games.Edit(); }), "Cannot modify a read-only dataset");
    EXPECT_KES_ERROR(10069, Games.Delete());
    EXPECT_KES_ERROR(10107, Games.FieldByName("Notes").Clear());
}

}  // namespace
}  // namespace kes
