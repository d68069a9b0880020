#include "restore/restore_form.hpp"

#include <QFileDialog>

#include "catalogue/game_table.hpp"
#include "engine/engine.hpp"
#include "platform/system/file.hpp"
#include "platform/system/temporary_folder.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/support/desktop/fake_starter.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/desktop/window_test.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::Click;
using test::FileContent;
using test::MakeSevenZipArchive;
using test::PutFile;
using test::TMessages;

constexpr const char* Farewell = "Databáze byla obnovena.\nNyní spustím hlavní program.";
constexpr const char* Refusal = "není zálohou katalogu her";

/// The file of a database under that password, made by the installation's scripts and then `change`.
std::string DatabaseFile(const std::string& password, std::vector<const char*> scripts,
                         const std::function<void()>& change = {}) {
    const platform::TTemporaryFolder folder;
    {
        const kes::TKESEngine engine;
        kes::TKESDatabase database("made", folder / GamesDatabaseName);
        database.Password = password;
        database.CreateDatabase();
        for (const char* script : scripts) {
            kes::TKESQuery("made", FileContent(std::filesystem::path(ZORVAN_SOURCE_DIR) / "install/sql" / script))
                .ExecSQL();
        }
        if (change) change();
    }
    return FileContent(folder / GamesDatabaseName);
}

/// The file of a games database as the installation makes it, under that password, after `change`.
std::string GamesDatabase(const std::string& password, const std::function<void()>& change = {}) {
    return DatabaseFile(password, {"games.sql", "samples.sql"}, change);
}

/// Where the preamble puts the header's count of pages, and the first page; the data of a page follow its header.
constexpr std::size_t TotalPageCountOffset = 30;
constexpr std::size_t FirstPageOffset = 380;
constexpr std::size_t PageHeaderSize = 40;
constexpr std::size_t PageSize = 4096;

/// `file` with the maps calling page `pageNo` free: its bit in the PFS page, page 0, is cleared, and its extent of 8
/// pages has the state 1 in the EAM page, page 1, that says that it has room.
std::string WithPageCalledFree(std::string file, std::size_t pageNo) {
    file[FirstPageOffset + PageHeaderSize + pageNo / 8] &= static_cast<char>(~(1 << pageNo % 8));
    const std::size_t extent = pageNo / 8;
    char& states = file[FirstPageOffset + PageSize + PageHeaderSize + extent / 4];
    states = static_cast<char>((states & ~(3 << extent % 4 * 2)) | 1 << extent % 4 * 2);
    return file;
}

/// `file` with one page more than its header counts.
std::string WithPageUncounted(std::string file) {
    const auto count = static_cast<unsigned char>(file[TotalPageCountOffset]);
    EXPECT_EQ((file.size() - FirstPageOffset) / PageSize % 256, count) << "The header is not where it was";
    return file + std::string(PageSize, '\0');
}

class Restore : public test::TWindowTest {
protected:
    Restore() {
        PutFile(Database, Live);
        PutFile(PasswordFile(), "[Database]\nPassword=heslo\n");
        SaveDatabaseSettings({Database, GamesDatabaseName});
        MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}, {"ftp.ner", "foreign"}}, "heslo");
        test::Show(Form);
    }

    void Run() {
        test::Type(Edit, Backup.c_str());
        Click(Form, "btn_ok");
    }

    void ExpectRefusal(std::string_view words) {
        const auto filesBefore = test::FilesBelow(User.Home());
        Run();
        const TMessages messages = TakeMessages();
        ASSERT_EQ(messages.size(), 1U) << words;
        EXPECT_NE(messages[0].find(words), std::string::npos) << messages[0];
        EXPECT_LT(std::ranges::count_if(messages[0], [](char c) { return c >= 0 && c < ' ' && c != '\n'; }), 1)
            << messages[0];
        EXPECT_TRUE(FileContent(Database) == Live);
        EXPECT_EQ(test::FilesBelow(User.Home()), filesBefore);
        EXPECT_TRUE(Starter.Started.empty());
        EXPECT_TRUE(Form.isVisible());
    }

    std::filesystem::path Database = User.Home() / "hry/gmdbs.ner";
    std::filesystem::path Backup = User.Home() / "záloha.unc";
    std::string Live = "live";
    std::string Saved = GamesDatabase("heslo");
    test::TFakeStarter Starter;
    Tfrm_restore Form{std::ref(Starter)};
    QLineEdit& Edit = test::Find<platform::TPathEdit>(Form, "fed").Edit();
    QToolButton& Browse = *test::Find<platform::TPathEdit>(Form, "fed").findChild<QToolButton*>();
};

TEST_F(Restore, ReplacesOnlyTheDatabaseAndStartsTheCatalogue) {
    WhenAskedForPath(Backup);
    Click(Browse);
    Click(Form, "btn_ok");

    EXPECT_EQ(TakeMessages(), TMessages{Farewell});
    EXPECT_TRUE(FileContent(Database) == Saved);
    EXPECT_EQ(test::FilesBelow(Database.parent_path()), std::vector<std::string>{"gmdbs.ner"});
    EXPECT_EQ(test::Find<QLabel>(Form, "Label1").text().toStdString(), std::to_string(Saved.size() / 1000) + "  KB");
    EXPECT_EQ(test::Find<QProgressBar>(Form, "pb_add").value(), 100);
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Catalogue});
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(Restore, RemovesWhatAKilledBackupOrRestoreLeftBehind) {
    const platform::TTemporaryFolder staging(BackupStagingPrefix);
    PutFile(staging / GamesDatabaseName, "staged");
    SaveDatabaseSettings({Database, GamesDatabaseName, staging / GamesDatabaseName});
    PutFile(Database.parent_path() / "gmdbs.ner.0123ABCD.tmp", "half");
    PutFile(Database.parent_path() / "gmdbs.ner.tmp", "a rebuild's");
    PutFile(Database.parent_path() / "gmdbs.ner.0123abcd.tmp", "not of our making");
    Run();
    EXPECT_EQ(TakeMessages(), TMessages{Farewell});
    EXPECT_EQ(test::FilesBelow(Database.parent_path()),
              (std::vector<std::string>{"gmdbs.ner", "gmdbs.ner.0123abcd.tmp", "gmdbs.ner.tmp"}));
    EXPECT_FALSE(exists(staging.Path()));
}

TEST_F(Restore, BringsBackALostDatabaseAndStaysOpenWhenTheCatalogueCannotStart) {
    remove_all(Database.parent_path());
    Starter.Fails = true;
    Run();
    EXPECT_EQ(TakeMessages(), (TMessages{Farewell, "cannot start"}));
    EXPECT_EQ(FileContent(Database), Saved);
    EXPECT_TRUE(Form.isVisible());
}

TEST_F(Restore, ChangesNothingForABadArchive) {
    const std::string whole = FileContent(Backup);
    PutFile(Backup, whole.substr(0, whole.size() / 2));
    ExpectRefusal("damaged");
    PutFile(Backup, whole.substr(0, 5000) + "damage" + whole.substr(5006));
    ExpectRefusal("damaged");
    test::MakeZipArchive(Backup, {{"gmdbs.ner", Saved}});
    ExpectRefusal("not a 7z archive");
    MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "other");
    ExpectRefusal("password is wrong");
    MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}, {"../evil", "x"}}, "heslo");
    ExpectRefusal("\"../evil\"");
    MakeSevenZipArchive(Backup, {{"old/gmdbs.ner", Saved}}, "heslo");
    ExpectRefusal("holds no \"gmdbs.ner\"");
}

TEST_F(Restore, TakesOnlyASoundGamesDatabaseUnderOurPassword) {
    Live = GamesDatabase("heslo", [] { kes::TKESQuery("made", "DELETE FROM [A-D]").ExecSQL(); });
    PutFile(Database, Live);
    const std::string noise = test::Noise(300'000);
    // The archive of a game fills the last pages of the file, and only reading it finds the damage.
    std::string damaged = GamesDatabase("heslo", [&] {
        kes::TKESTable games("made", "A-D");
        games.Open();
        games.Edit();
        games.FieldByName("swf").SetAsBytes(platform::BytesOf(noise));
        games.Post();
    });
    damaged[damaged.size() - 100'000] ^= 1;
    const struct {
        const char* what;
        std::vector<test::TArchivedFile> entries;
        const char* password;
    } cases[] = {
        {"noise without a password", {{"gmdbs.ner", noise}}, ""},
        {"noise under our password", {{"gmdbs.ner", noise}}, "heslo"},
        {"a database cut short", {{"gmdbs.ner", Saved.substr(0, 12'000)}}, "heslo"},
        {"a database with a damaged page", {{"gmdbs.ner", damaged}}, "heslo"},
        {"a database under another password", {{"gmdbs.ner", GamesDatabase("jiné")}}, "heslo"},
        {"noise before a database", {{"gmdbs.ner", noise}, {"gmdbs.ner", Saved}}, "heslo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSevenZipArchive(Backup, c.entries, c.password);
        ExpectRefusal(Refusal);
    }
    MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "heslo");
    Run();
    EXPECT_EQ(TakeMessages(), TMessages{Farewell});
    EXPECT_TRUE(FileContent(Database) == Saved);
}

TEST_F(Restore, TakesOnlyAWholeGamesDatabaseEncryptedUnderOurPassword) {
    const std::string noise = test::Noise(300'000);
    const struct {
        const char* What;
        std::string Archived;
        const char* ArchivePassword;
        const char* Reason;
    } cases[] = {
        {"the FTP database", DatabaseFile("heslo", {"ftp.sql"}), "heslo", "Table 'A-D' is missing"},
        {"an empty database", DatabaseFile("heslo", {}), "heslo", "Table 'A-D' is missing"},
        {"an unrelated table",
         DatabaseFile("heslo", {}, [] { kes::TKESQuery("made", "CREATE TABLE t (a INTEGER)").ExecSQL(); }), "heslo",
         "Table 'A-D' is missing"},
        {"only A-D",
         GamesDatabase("heslo",
                       [] {
                           for (const char* name : {"E-H", "I-L", "M-P", "Q-T", "U-Z"})
                               kes::TKESTable("made", name).DeleteTable();
                       }),
         "heslo", "Table 'E-H' is missing"},
        {"the games and a table of another layout",
         GamesDatabase(
             "heslo", [] { kes::TKESQuery("made", "CREATE TABLE 'Nové' (Název VARCHAR(25), Inc AUTOINC)").ExecSQL(); }),
         "heslo", "Table 'Nové' does not have the columns"},
        {"the games with an index of their own",
         GamesDatabase("heslo", [] { kes::TKESQuery("made", "CREATE INDEX Popisy ON [U-Z] (zip_name)").ExecSQL(); }),
         "heslo", "Table 'U-Z' does not have the columns"},
        {"the games without a password", GamesDatabase(""), "heslo", "incorrect password"},
        {"the games under another password", GamesDatabase("jiné"), "heslo", "incorrect password"},
        {"the directory called free", WithPageCalledFree(Saved, 2), "heslo", "calls page 2 of the directory free"},
        {"a page of the games called free", WithPageCalledFree(Saved, 9), "heslo", "calls page 9 of"},
        {"a header that counts too few pages", WithPageUncounted(Saved), "heslo", "no object owns them"},
        {"noise", noise, "heslo", "Invalid file format. Found signature: 0x"},
        {"the games under another password for the archive", Saved, "jiné", "the password is wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MakeSevenZipArchive(Backup, {{"gmdbs.ner", c.Archived}}, c.ArchivePassword);
        ExpectRefusal(c.Reason);
    }
    PutFile(Backup, noise);
    ExpectRefusal("not a 7z archive");

    const std::string withTableOfTheUser =
        GamesDatabase("heslo", [] { kes::TKESQuery("made", CreateGameTableStatement).ExecSQL(); });
    for (const std::string& sound : {Saved, withTableOfTheUser}) {
        MakeSevenZipArchive(Backup, {{"gmdbs.ner", sound}}, "heslo");
        Run();
        EXPECT_EQ(TakeMessages(), TMessages{Farewell});
        EXPECT_TRUE(FileContent(Database) == sound);
    }
}

TEST_F(Restore, SaysThatAnArchiveWithAChangedByteIsDamaged) {
    MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "heslo");
    const std::string whole = FileContent(Backup);
    for (const std::size_t at : {std::size_t{40}, whole.size() / 3, whole.size() / 2, whole.size() - 40}) {
        SCOPED_TRACE(at);
        std::string changed = whole;
        changed[at] ^= 0x10;
        PutFile(Backup, changed);
        ExpectRefusal("damaged");
    }
}

TEST_F(Restore, ChangesNothingWithoutItsSettingsOrOnAFullDisk) {
    {
        test::TFaultyFileSystem fileSystem;
        fileSystem.Fail(test::TFileOperation::Write, 1);
        ExpectRefusal("No space left");
    }
    remove(PasswordFile());
    ExpectRefusal("zorvan.ini");
    remove(DatabaseSettingsFile());
    ExpectRefusal("gmdbs.dat");
}

TEST_F(Restore, WaitsAFewSecondsForADatabaseThatIsOpenElsewhere) {
    test::TFakeClock clock;
    auto user = platform::FileSystem().Open(Database, platform::TFileAccess::ReadWrite, platform::TFileShare::DenyNone);
    ExpectRefusal("je otevřena v jiném programu");

    clock.OnSleep = [&, release = clock.TickCount() + std::chrono::seconds(2)] {
        if (clock.TickCount() >= release) user.reset();
    };
    Run();
    EXPECT_EQ(FileContent(Database), Saved);
}

TEST_F(Restore, OffersOkOnlyForAnExistingFile) {
    const auto& ok = test::Find<QPushButton>(Form, "btn_ok");
    EXPECT_FALSE(ok.isEnabled());
    for (const auto& path : {Backup, User.Home(), Database, User.Home() / "missing"}) {
        test::Type(Edit, path.c_str());
        EXPECT_EQ(ok.isEnabled(), is_regular_file(path)) << path;
    }
    Click(Form, "btn_Close");
    EXPECT_FALSE(Form.isVisible());
    EXPECT_TRUE(Starter.Started.empty());
}

TEST_F(Restore, TakesATypedPathAndOpensTheDialogOnlyFromTheButton) {
    Click(Edit);
    test::Type(Edit, Backup.c_str());
    Click(Edit);
    Click(Form, "btn_ok");
    EXPECT_EQ(TakeMessages(), TMessages{Farewell});
    EXPECT_TRUE(FileContent(Database) == Saved);
}

TEST_F(Restore, StartsTheChoiceAtTheLastBackupOrAtHome) {
    const platform::TTemporaryFolder backups;
    const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
        {{}, User.Home()}, {backups / "Zorvan_backup.unc", backups.Path()}, {User.Home() / "gone/x.unc", User.Home()}};
    for (const auto& [lastBackup, start] : cases) {
        SaveDatabaseSettings({Database, GamesDatabaseName, {}, lastBackup});
        std::filesystem::path shown;
        std::string name = "(not asked)";
        WhenDialogOpens([&](QDialog& dialog) {
            shown = qobject_cast<QFileDialog*>(&dialog)->directory().absolutePath().toStdString();
            name = test::Find<QLineEdit>(dialog, "fileNameEdit").text().toStdString();
            dialog.reject();
        });
        Click(Browse);
        EXPECT_EQ(shown, start) << lastBackup;
        EXPECT_EQ(name, "") << lastBackup;
    }
}

TEST_F(Restore, GrowsAndShrinksWithItsDetails) {
    auto& button = test::Find<QPushButton>(Form, "btn_podrobnosti");
    const int height = Form.height();
    Click(button);
    EXPECT_EQ(button.text().toStdString(), "Skrýt podrobnosti");
    EXPECT_TRUE(test::WaitFor([&] { return Form.height() > height; }));
    Click(button);
    EXPECT_EQ(button.text().toStdString(), "Zobrazit podrobnosti");
    EXPECT_TRUE(test::WaitFor([&] { return Form.height() == height; }));
}

}  // namespace
}  // namespace zorvan
