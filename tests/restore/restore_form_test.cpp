#include "restore/restore_form.hpp"

#include <QFileDialog>

#include "catalogue/game_table.hpp"
#include "engine/engine.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "platform/system/file.hpp"
#include "platform/system/temporary_folder.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/support/desktop/child_process.hpp"
#include "tests/support/desktop/fake_starter.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/desktop/window_test.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/file_layout.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using namespace test::file_layout;

using test::Click;
using test::FileContent;
using test::MakeSevenZipArchive;
using test::PutFile;
using test::TMessages;

constexpr const char* Farewell = "Databáze byla obnovena.\nNyní spustím hlavní program.";

/// The session of a database component.
kes::TKESLocalSession& SessionOf(kes::TKESDatabase& database) {
    return dynamic_cast<kes::TKESLocalSession&>(*database.Handle());
}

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
constexpr std::size_t PageSize = 4096;

/// `file` with the maps calling page `pageNo` free: its bit in the PFS page, page 0, is cleared, and its extent of 8
/// pages has the state 1 in the EAM page, page 1, that says that it has room.
/// A games database whose game archive, `noise`, fills the last pages of the file, with a bit of it flipped: only
/// reading the archive finds the damage.
std::string WithDamagedGame(const std::string& noise) {
    std::string file = GamesDatabase("heslo", [&] {
        kes::TKESTable games("made", "A-D");
        games.Open();
        games.Edit();
        games.FieldByName("swf").SetAsBytes(platform::BytesOf(noise));
        games.Post();
    });
    file[file.size() - 100'000] ^= 1;
    return file;
}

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

/// `file`, under our password, after `change` to the page store of its open session.
std::string WithStoreChanged(const std::string& file, const std::function<void(kes::TKESLocalSession&)>& change) {
    const platform::TTemporaryFolder folder;
    PutFile(folder / GamesDatabaseName, file);
    {
        const kes::TKESEngine engine;
        kes::TKESDatabase database("changed", folder / GamesDatabaseName);
        database.Password = "heslo";
        database.Open();
        change(SessionOf(database));
    }
    return FileContent(folder / GamesDatabaseName);
}

/// What a writer leaves that is killed after its allocation: pages that the map calls used and nothing owns.
std::string WithPagesLeaked(const std::string& file) {
    return WithStoreChanged(file, [](kes::TKESLocalSession& session) {
        kes::TKESDiskPageManager& store = session.DiskDatabaseData()->PageManager();
        store.AddPages(session.SessionID(), kes::TKESPageType::Blob, 3).clear();
        store.ApplyChanges(session.SessionID());
    });
}

/// `file` with a free page before the last in use whose own bytes say that it is in use: the first that the
/// allocator would hand out.
std::string WithFreePageInUseByItsBytes(const std::string& file) {
    return WithStoreChanged(file, [](kes::TKESLocalSession& session) {
        kes::TKESDiskPageManager& store = session.DiskDatabaseData()->PageManager();
        const kes::TPageNo freed = store.AddPages(session.SessionID(), kes::TKESPageType::Blob, 2).front().PageNo();
        store.ApplyChanges(session.SessionID());
        store.RemovePage(session.SessionID(), freed);
        store.ApplyChanges(session.SessionID());
        store.PageFile().WritePageState(freed, 7);
    });
}

/// `file` with bytes at `offset` replaced.
std::string WithBytes(std::string file, std::size_t offset, const std::string& bytes) {
    return file.replace(offset, bytes.size(), bytes);
}

std::string BytesOfDouble(double value) {
    std::string bytes(sizeof value, '\0');
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

/// Adds a game to the table "A-D" of the database, and answers the number of pages in use that nothing owns after.
int AddGame(const std::filesystem::path& file) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("added", file);
    database.Password = "heslo";
    database.Open();
    kes::TKESTable games("added", "A-D");
    games.Open();
    games.Append();
    games.FieldByName("Název").SetAsString("Nová hra");
    games.FieldByName("swf").SetAsBytes(platform::BytesOf(test::Noise(40'000)));
    games.Post();
    games.Close();
    return static_cast<int>(kes::CheckDatabaseFile(SessionOf(database)).size());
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

    /// The backup is refused with that reason, and nothing changes. A reason that does not end in a full stop is the
    /// beginning of one whose end the engine gives.
    void ExpectRefusal(const std::string& reason) {
        ExpectMessage(
            platform::Format("Zálohu \"%s\" nelze obnovit. Databáze zůstala, jak byla.\n\n%s", Backup, reason),
            reason.ends_with('.'));
    }

    void ExpectMessage(const std::string& message, bool isWhole = true) {
        const auto filesBefore = test::FilesBelow(User.Home());
        Run();
        const TMessages messages = TakeMessages();
        ASSERT_EQ(messages.size(), 1U) << message;
        if (isWhole) {
            EXPECT_EQ(messages[0], message);
        } else {
            EXPECT_TRUE(messages[0].starts_with(message)) << messages[0];
            EXPECT_TRUE(messages[0].ends_with(").")) << messages[0];
        }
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

constexpr const char* DamagedOrOtherPassword =
    "Archiv je poškozený, nebo je zašifrován jiným heslem, než dává katalog.";
constexpr const char* NotAnArchive = "Soubor není archivem 7z, nebo je poškozený.";

TEST_F(Restore, ChangesNothingForABadArchive) {
    const std::string whole = FileContent(Backup);
    const std::string damaged = "Soubor databáze je poškozený";
    const struct {
        const char* What;
        std::function<void()> Make;
        std::string Reason;
    } cases[] = {
        {"half an archive", [&] { PutFile(Backup, whole.substr(0, whole.size() / 2)); }, NotAnArchive},
        {"an archive with damage", [&] { PutFile(Backup, whole.substr(0, 5000) + "damage" + whole.substr(5006)); },
         DamagedOrOtherPassword},
        {"noise", [&] { PutFile(Backup, test::Noise(300'000)); }, NotAnArchive},
        {"a ZIP archive",
         [&] {
             test::MakeZipArchive(Backup, {{"gmdbs.ner", Saved}});
         },
         NotAnArchive},
        {"another password",
         [&] {
             MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "other");
         },
         DamagedOrOtherPassword},
        {"a name that leads out",
         [&] {
             MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}, {"../evil", "x"}}, "heslo");
         },
         "Archiv obsahuje odkaz nebo jméno, které vede mimo jeho složku."},
        {"no gmdbs.ner",
         [&] {
             MakeSevenZipArchive(Backup, {{"old/gmdbs.ner", Saved}}, "heslo");
         },
         "V archivu chybí soubor \"gmdbs.ner\"."},
        {"no password",
         [&] {
             MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "");
         },
         "Soubor \"gmdbs.ner\" není v archivu zašifrován heslem katalogu."},
        {"gmdbs.ner alone without the password of the others",
         [&] {
             MakeSevenZipArchive(Backup, {{"ftp.ner", "foreign"}}, "heslo");
             const platform::TTemporaryFolder folder;
             PutFile(folder / "gmdbs.ner", Saved);
             test::RunCommand({"7z", "a", "-t7z", Backup, "gmdbs.ner"}, folder.Path());
         },
         "Soubor \"gmdbs.ner\" není v archivu zašifrován heslem katalogu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        c.Make();
        ExpectRefusal(c.Reason);
    }
}

TEST_F(Restore, TakesOnlyASoundGamesDatabaseUnderOurPassword) {
    Live = GamesDatabase("heslo", [] { kes::TKESQuery("made", "DELETE FROM [A-D]").ExecSQL(); });
    PutFile(Database, Live);
    const std::string noise = test::Noise(300'000);
    const std::string damaged = WithDamagedGame(noise);
    const std::string notADatabase = "Soubor není databází (Invalid file format. Found signature: 0x";
    const struct {
        const char* what;
        std::vector<test::TArchivedFile> entries;
        const char* password;
        std::string reason;
    } cases[] = {
        {"noise without a password",
         {{"gmdbs.ner", noise}},
         "",
         "Soubor \"gmdbs.ner\" není v archivu zašifrován heslem katalogu."},
        {"noise under our password", {{"gmdbs.ner", noise}}, "heslo", notADatabase},
        {"a database cut short", {{"gmdbs.ner", Saved.substr(0, 12'000)}}, "heslo", "Soubor databáze je poškozený"},
        {"a database with a damaged page", {{"gmdbs.ner", damaged}}, "heslo", "Soubor databáze je poškozený"},
        {"a database under another password",
         {{"gmdbs.ner", GamesDatabase("jiné")}},
         "heslo",
         "Databáze je zašifrována jiným heslem než databáze katalogu."},
        {"noise before a database", {{"gmdbs.ner", noise}, {"gmdbs.ner", Saved}}, "heslo", notADatabase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeSevenZipArchive(Backup, c.entries, c.password);
        ExpectRefusal(c.reason);
    }
    MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "heslo");
    Run();
    EXPECT_EQ(TakeMessages(), TMessages{Farewell});
    EXPECT_TRUE(FileContent(Database) == Saved);
}

TEST_F(Restore, TakesOnlyAWholeGamesDatabaseEncryptedUnderOurPassword) {
    const std::string noise = test::Noise(300'000);
    const std::string withDamagedGame = WithDamagedGame(noise);
    // The EAM page, page 1, has two bits for each extent of 8 pages: those of extent 100 lie far beyond the end.
    const std::string fullBeyond =
        WithBytes(Saved, FirstPageOffset + PageSize + PageHeaderSize + 25,
                  std::string(1, static_cast<char>(Saved[FirstPageOffset + PageSize + PageHeaderSize + 25] | 3)));
    const std::string damaged = "Soubor databáze je poškozený (chyba 20320: Database file is damaged: ";
    const struct {
        const char* What;
        std::string Archived;
        std::string Reason;
    } cases[] = {
        {"the FTP database", DatabaseFile("heslo", {"ftp.sql"}), "V databázi chybí tabulka her \"A-D\"."},
        {"an empty database", DatabaseFile("heslo", {}), "V databázi chybí tabulka her \"A-D\"."},
        {"only A-D",
         GamesDatabase("heslo",
                       [] {
                           for (const char* name : {"E-H", "I-L", "M-P", "Q-T", "U-Z"})
                               kes::TKESTable("made", name).DeleteTable();
                       }),
         "V databázi chybí tabulka her \"E-H\"."},
        {"the games and a table of another layout",
         GamesDatabase(
             "heslo", [] { kes::TKESQuery("made", "CREATE TABLE 'Nové' (Název VARCHAR(25), Inc AUTOINC)").ExecSQL(); }),
         "Tabulka \"Nové\" nemá sloupce a indexy tabulky her."},
        {"the games with an index of their own",
         GamesDatabase("heslo", [] { kes::TKESQuery("made", "CREATE INDEX Popisy ON [U-Z] (zip_name)").ExecSQL(); }),
         "Tabulka \"U-Z\" nemá sloupce a indexy tabulky her."},
        {"the games without a password", GamesDatabase(""), "Databáze není zašifrována heslem katalogu."},
        {"the games under another password", GamesDatabase("jiné"),
         "Databáze je zašifrována jiným heslem než databáze katalogu."},
        {"the directory called free", WithPageCalledFree(Saved, 2),
         damaged + "the page map calls page 2 of the directory free)."},
        {"a page of the games called free", WithPageCalledFree(Saved, 9),
         damaged + "the page map calls page 9 of the record page index of 'A-D' free)."},
        {"a database cut short", Saved.substr(0, 12'000),
         "Soubor databáze je poškozený (chyba 20153: Invalid page type. Possible data corruption. Expecting type 4, "
         "but found 0)."},
        {"a damaged game", withDamagedGame, "Soubor databáze je poškozený (chyba 30446: "},
        {"the format version 2.0", WithBytes(Saved, VersionOffset, BytesOfDouble(2.0)),
         damaged + "the header gives the format version 2,00, and this engine writes 6,05)."},
        {"the format version 7.0", WithBytes(Saved, VersionOffset, BytesOfDouble(7.0)),
         damaged + "the header gives the format version 7,00, and this engine writes 6,05)."},
        {"an extent beyond the end called full", fullBeyond,
         damaged + "the extent map calls the extent of pages 800 to 807 full, beyond the end of the file)."},
        {"noise", noise, "Soubor není databází (Invalid file format. Found signature: 0x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MakeSevenZipArchive(Backup, {{"gmdbs.ner", c.Archived}}, "heslo");
        ExpectRefusal(c.Reason);
    }

    const std::string withTableOfTheUser =
        GamesDatabase("heslo", [] { kes::TKESQuery("made", CreateGameTableStatement).ExecSQL(); });
    for (const std::string& sound : {Saved, withTableOfTheUser}) {
        MakeSevenZipArchive(Backup, {{"gmdbs.ner", sound}}, "heslo");
        Run();
        EXPECT_EQ(TakeMessages(), TMessages{Farewell});
        EXPECT_TRUE(FileContent(Database) == sound);
    }
}

// What a kill leaves in a file is no reason to refuse it, and the restored copy has it given back.
TEST_F(Restore, TakesWhatAKillLeavesAndGivesItBackSoThatANewGameFits) {
    const struct {
        const char* What;
        std::string Archived;
    } cases[] = {
        {"pages that nothing owns", WithPagesLeaked(Saved)},
        {"a page more than the header counts", WithPageUncounted(Saved)},
        {"a free page that its bytes call used", WithFreePageInUseByItsBytes(Saved)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        MakeSevenZipArchive(Backup, {{"gmdbs.ner", c.Archived}}, "heslo");
        Run();
        EXPECT_EQ(TakeMessages(), TMessages{Farewell});
        Starter.Started.clear();
        EXPECT_EQ(AddGame(Database), 0);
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
        ExpectRefusal(at == whole.size() - 40 ? NotAnArchive : DamagedOrOtherPassword);
    }
}

TEST_F(Restore, ChangesNothingWithoutItsSettingsOrOnAFullDisk) {
    {
        test::TFaultyFileSystem fileSystem;
        fileSystem.Fail(test::TFileOperation::Write, 1);
        ExpectRefusal("Na disku s databází došlo místo.");
    }
    remove(PasswordFile());
    ExpectMessage(
        platform::Format("Chybí heslo databáze: v souboru \"%s\" není nastaveno [Database] Password.", PasswordFile()));
    remove(DatabaseSettingsFile());
    ExpectMessage(platform::Format("Umístění databáze není známo: soubor \"%s\" chybí, nebo je neuvádí.",
                                   DatabaseSettingsFile()));
}

TEST_F(Restore, AfterARefusalCancelStartsTheCatalogueAgain) {
    MakeSevenZipArchive(Backup, {{"gmdbs.ner", Saved}}, "other");
    ExpectRefusal(DamagedOrOtherPassword);
    Click(Form, "btn_Close");
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Catalogue});
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(Restore, WaitsAFewSecondsForADatabaseThatIsOpenElsewhere) {
    test::TFakeClock clock;
    auto user = platform::FileSystem().Open(Database, platform::TFileAccess::ReadWrite, platform::TFileShare::DenyNone);
    ExpectMessage(platform::Format("Databáze \"%s\" je otevřena v jiném programu.", Database));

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
