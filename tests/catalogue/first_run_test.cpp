#include "platform/system/folders.hpp"
#include "suite/product_folder.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/desktop/child_process.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

namespace fs = std::filesystem;

class FirstRun : public TInstalledCatalogueTest {
protected:
    void RunUntilClosed() {
        Form.show();
        ASSERT_TRUE(test::WaitFor([this] { return !Form.isVisible(); }));
    }

    const fs::path Installed = DatabaseFolder() / GamesDatabaseName;
};

TEST_F(FirstRun, FindsAMovedDatabaseInAHiddenFolderButNotBehindALinkAndStartsAnew) {
    const fs::path moved = User.Home() / ".skrytá/hry" / GamesDatabaseName;
    const platform::TTemporaryFolder elsewhere;
    test::PutFile(elsewhere / GamesDatabaseName, "decoy");
    fs::create_directory_symlink(elsewhere.Path(), ProductFolder() / "link");
    platform::CreateFolders(moved.parent_path());
    fs::rename(Installed, moved);

    LetRun("Zorvan - vyhledávání databáze");
    RunUntilClosed();
    EXPECT_EQ(LoadDatabaseSettings().value().DatabasePath, moved);
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Catalogue});

    // The next start has nothing to search for.
    test::Show(Form);
    EXPECT_EQ(test::Find<QListWidget>(Form, "db_list").count(), 6);
}

TEST_F(FirstRun, PrefersTheInstalledDatabaseToACopy) {
    test::PutFile(platform::CommonDataFolder() / GamesDatabaseName, "copy");
    LetRun("Zorvan - vyhledávání databáze");
    RunUntilClosed();
    EXPECT_EQ(LoadDatabaseSettings().value().DatabasePath, Installed);
}

TEST_F(FirstRun, ClosingTheSearchEndsTheProgram) {
    WhenDialogOpens([](QDialog& search) { search.close(); });
    RunUntilClosed();
    EXPECT_FALSE(LoadDatabaseSettings());
    EXPECT_TRUE(Starter.Started.empty());
}

TEST_F(FirstRun, ADatabaseThatDoesNotOpenIsReportedAndTheWindowStays) {
    const fs::path missing = User.Home() / "missing.ner";
    SaveDatabaseSettings({missing, GamesDatabaseName});
    test::Show(Form);
    EXPECT_EQ(TakeMessages(), TTexts{"Database file '" + missing.string() + "' does not exist"});
    EXPECT_EQ(test::Find<QListWidget>(Form, "db_list").count(), 0);
    EXPECT_TRUE(Form.isVisible());
}

using Installation = FirstRun;

TEST_F(Installation, KeepsWhatExistsAndLetsOnlyTheOwnerReadThePassword) {
    EXPECT_EQ(DatabasePassword(), "ZorvanHry-01");
    EXPECT_EQ(fs::status(PasswordFile()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::FileContent(Installed).find("Hladov"), std::string::npos);

    Sql("DELETE FROM [A-D]");
    test::RunCommand({CREATE_DATA, MKDB});
    EXPECT_EQ(Sql("SELECT Název FROM [A-D]"), TTexts{});
}

TEST_F(Installation, MkdbRunsScriptsUntilOneFails) {
    const fs::path good = User.Home() / "good.sql";
    const fs::path bad = User.Home() / "bad.sql";
    test::PutFile(good, "\uFEFFINSERT INTO [I-L] (Název) VALUES ('Kůň');");
    test::PutFile(bad, "INSERT INTO nowhere VALUES (1);");
    EXPECT_FALSE(test::TChildProcess({MKDB, Installed, good, bad, good}).Wait());
    EXPECT_EQ(Sql("SELECT Název FROM [I-L]"), TTexts{"Kůň"});

    test::PutFile(PasswordFile(), "[Database]\nPassword=another\n");
    EXPECT_FALSE(test::TChildProcess({MKDB, Installed, good}).Wait());
}

}  // namespace
}  // namespace zorvan
