#include "catalogue/database_messages.hpp"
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
    EXPECT_EQ(TakeMessages(),
              TTexts{MissingDatabase(missing, "Database file '" + missing.string() + "' does not exist")});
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

/// What zorvan-mkdb writes to the terminal with those arguments, and whether it succeeds.
std::pair<std::string, bool> Mkdb(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", MKDB};
    command.insert(command.end(), arguments.begin(), arguments.end());
    test::TChildProcess process(command);
    std::string output = process.ReadAll();
    return {std::move(output), process.Wait()};
}

TEST_F(Installation, MkdbRunsScriptsUntilOneFailsAndCreatesADatabaseOnlyWhenAsked) {
    const fs::path good = User.Home() / "good.sql";
    const fs::path bad = User.Home() / "bad.sql";
    const fs::path table = User.Home() / "table.sql";
    const fs::path mistyped = DatabaseFolder() / "gmdbs.nr";
    test::PutFile(good, "\uFEFFINSERT INTO [I-L] (Název) VALUES ('Kůň');");
    test::PutFile(bad, "INSERT INTO nowhere VALUES (1);");
    test::PutFile(table, "CREATE TABLE t (a INTEGER);");
    const auto p = [](const fs::path& path) { return path.string(); };
    const struct {
        std::vector<std::string> arguments;
        bool succeeds;
        std::string output;
    } cases[] = {
        {{p(Installed), p(good), p(bad), p(good)},
         false,
         "zorvan-mkdb: skript \"" + p(bad) +
             "\" selhal. Skripty před ním proběhly, ty za ním ne, a z něj jen příkazy před chybou. Opravte ho a "
             "spusťte ho znovu, bez těch příkazů.\nPodrobnosti: "},
        {{p(mistyped), p(good)},
         false,
         "zorvan-mkdb: databáze \"" + p(mistyped) +
             "\" neexistuje, a nic se nevytvořilo. Zkontrolujte cestu; novou databázi vytvoří zorvan-mkdb --create.\n"},
        {{p(Installed), p(User.Home() / "chybí.sql")},
         false,
         "zorvan-mkdb: skript \"" + p(User.Home() / "chybí.sql") + "\" neexistuje. Zkontrolujte jeho cestu.\n"},
        {{p(Installed)}, false, "Použití: zorvan-mkdb [--create] SOUBOR SKRIPT...\n"},
        {{"--create", p(User.Home() / "nová.ner"), p(table)}, true, ""},
    };
    for (const auto& c : cases) {
        const auto [output, succeeded] = Mkdb(c.arguments);
        EXPECT_EQ(succeeded, c.succeeds) << output;
        EXPECT_TRUE(output.starts_with(c.output)) << output;
    }
    EXPECT_FALSE(fs::exists(mistyped));
    EXPECT_TRUE(fs::exists(User.Home() / "nová.ner"));
    EXPECT_EQ(Sql("SELECT Název FROM [I-L]"), TTexts{"Kůň"});

    test::PutFile(PasswordFile(), "[Database]\nPassword=another\n");
    EXPECT_FALSE(test::TChildProcess({MKDB, Installed, good}).Wait());
}

}  // namespace
}  // namespace zorvan
