#include <sys/stat.h>

#include <cstring>

#include "catalogue/database_messages.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "platform/system/file.hpp"
#include "suite/games_database_check.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::Click;
using test::PutFile;

/// The page store of the catalogue's database.
kes::TKESDiskPageManager& StoreOf(kes::TKESDatabase& database) {
    return dynamic_cast<kes::TKESLocalSession&>(*database.Handle()).DiskDatabaseData()->PageManager();
}

kes::TSessionID SessionIDOf(kes::TKESDatabase& database) {
    return dynamic_cast<kes::TKESLocalSession&>(*database.Handle()).SessionID();
}

class Backup : public TCatalogueTest {
protected:
    void Run(const TTexts& filesAfter = {"Zorvan_backup.unc"}) {
        WhenDialogOpens([this](QDialog& dialog) {
            QLineEdit& folder = test::Find<platform::TPathEdit>(dialog, "d_path").Edit();
            test::Type(folder, "/no/such/folder");
            EXPECT_FALSE(test::Find<QWidget>(dialog, "btn_ok").isEnabled());
            test::Type(folder, Target.Path().c_str());
            const auto tryToClose = QObject::connect(
                &test::Find<QProgressBar>(dialog, "pb_copy"), &QProgressBar::valueChanged, [&dialog](int percent) {
                    EXPECT_TRUE(percent == 0 || !dialog.close()) << "in the middle of the work";
                });
            Click(dialog, "btn_ok");
            QObject::disconnect(tryToClose);
            if (dialog.isVisible()) Click(dialog, "btn_cancel");
        });
        Choose("Zálohovat");
        EXPECT_TRUE(Dm.db.Connected());
        EXPECT_FALSE(exists(LoadDatabaseSettings().value().BackupPath.parent_path()))
            << "the staging folder has stayed";
        EXPECT_EQ(test::FilesBelow(Target.Path()), filesAfter);
    }

    std::uint16_t PageSize() const {
        std::uint16_t size = 0;
        std::memcpy(&size, test::FileContent(Database).data() + 26, sizeof size);
        return size;
    }

    /// The mode bits of the file, not following a link.
    static mode_t ModeOf(const std::filesystem::path& path) {
        struct stat status {};
        EXPECT_EQ(lstat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    }

    const platform::TTemporaryFolder Target;
    const std::filesystem::path Archive = Target / "Zorvan_backup.unc";
    const std::filesystem::path Database = DatabaseFolder() / GamesDatabaseName;
};

TEST_F(Backup, IsAnArchiveOfTheDatabaseUnderItsPassword) {
    test::PutFile(Archive, "earlier");
    Run();
    EXPECT_EQ(TakeMessages(), TTexts{"Hotovo"});
    EXPECT_EQ(ShownGames(), TTexts{});
    EXPECT_EQ(LabelText("lbSelectedTable"), "");
    EXPECT_EQ(LoadDatabaseSettings().value().LastBackup, Archive);
    EXPECT_FALSE(IsEnabled("btn_download"));
    EXPECT_THROW(test::ExtractWithSevenZip(Archive, "wrong"), std::exception);

    test::PutFile(Target / "restored", test::ExtractWithSevenZip(Archive, "ZorvanHry-01"));
    Dm.db.Close();
    std::filesystem::copy_file(Target / "restored", Database, std::filesystem::copy_options::overwrite_existing);
    SelectTable("A-D");
    EXPECT_EQ(ShownGames(), (TTexts{"Bludiště", "Cihličky"}));
}

TEST_F(Backup, RemovesWhatAKilledBackupLeftBehind) {
    const platform::TTemporaryFolder staging(BackupStagingPrefix);
    PutFile(staging / GamesDatabaseName, "staged");
    TDatabaseSettings settings = LoadDatabaseSettings().value();
    settings.BackupPath = staging / GamesDatabaseName;
    SaveDatabaseSettings(settings);
    PutFile(Archive.string() + ".0123ABCD.tmp", "half");
    Run();
    EXPECT_EQ(TakeMessages(), TTexts{"Hotovo"});
    EXPECT_FALSE(exists(staging.Path()));
}

TEST_F(Backup, FailsWhileAnotherProgramCanWriteAndKeepsTheEarlierOne) {
    test::PutFile(Archive, "earlier");
    const auto writer =
        platform::FileSystem().Open(Database, platform::TFileAccess::ReadWrite, platform::TFileShare::DenyNone);
    Run();
    const TTexts messages = TakeMessages();
    EXPECT_EQ(messages, TTexts{platform::Format("Databáze \"%s\" je otevřena v jiném programu.", Database)});
    EXPECT_EQ(test::FileContent(Archive), "earlier");
}

TEST_F(Backup, WritesAFileOfItsOwnAndNeverThroughALink) {
    const platform::TTemporaryFolder elsewhere;
    const std::filesystem::path victim = elsewhere / "dopis.txt";
    PutFile(victim, "the user's");
    std::filesystem::create_symlink(victim, Archive);
    const std::string database = test::FileContent(Database);
    Run({"Zorvan_backup.unc"});
    EXPECT_EQ(TakeMessages(),
              TTexts{platform::Format("Zálohu nelze uložit: ve složce \"%s\" je pod jménem \"Zorvan_backup.unc\" odkaz "
                                      "nebo jiný než obyčejný soubor, a ten záloha nenahradí. Odstraňte ho, nebo "
                                      "vyberte jinou složku.",
                                      Target.Path())});
    EXPECT_TRUE(std::filesystem::is_symlink(Archive));
    EXPECT_EQ(test::FileContent(victim), "the user's");
    EXPECT_EQ(test::FilesBelow(elsewhere.Path()), TTexts{"dopis.txt"});
    EXPECT_TRUE(test::FileContent(Database) == database);

    // A file that another user may write lends the new one nothing, nor does a replacement that is still being written
    // elsewhere go, nor the earlier backup that a reader has open.
    std::filesystem::remove(Archive);
    PutFile(Archive, "earlier");
    chmod(Archive.c_str(), 0666);
    const auto reader =
        platform::FileSystem().Open(Archive, platform::TFileAccess::ReadOnly, platform::TFileShare::DenyNone);
    const std::filesystem::path beingWritten = Archive.string() + ".0000BEEF.tmp";
    const auto writer = platform::FileSystem().Create(beingWritten);
    Run({"Zorvan_backup.unc", "Zorvan_backup.unc.0000BEEF.tmp"});
    EXPECT_EQ(TakeMessages(), TTexts{"Hotovo"});
    EXPECT_EQ(ModeOf(Archive), 0600U);
    EXPECT_EQ(test::ExtractWithSevenZip(Archive, DatabasePassword()), test::FileContent(Database));
    platform::TByteVector earlier(7);
    const platform::TMutableBytes buffer(earlier);
    EXPECT_EQ(reader->ReadAt(0, {&buffer, 1}), 7U);
    EXPECT_EQ(platform::CharsOf(earlier), "earlier");
}

TEST_F(Backup, OfPagesThatAKilledWriterLeftWithoutAnOwnerIsMadeAndRestores) {
    StoreOf(Dm.db).AddPages(SessionIDOf(Dm.db), kes::TKESPageType::Blob, 3).clear();
    StoreOf(Dm.db).ApplyChanges(SessionIDOf(Dm.db));
    Run();
    EXPECT_EQ(TakeMessages(), TTexts{"Hotovo"});
    const std::filesystem::path copy = Target / "copy";
    PutFile(copy, test::ExtractWithSevenZip(Archive, DatabasePassword()));
    EXPECT_EQ(test::FileContent(copy), test::FileContent(Database));
    EXPECT_NO_THROW(CheckGamesDatabase(copy, [] {}, {.EngineRuns = true, .GiveBackLeftovers = true}));
    kes::TKESDatabase restored("restored", copy);
    restored.Password = DatabasePassword();
    restored.Open();
    EXPECT_EQ(kes::CheckDatabaseFile(dynamic_cast<kes::TKESLocalSession&>(*restored.Handle())).size(), 0U);
}

TEST_F(Backup, OfADatabaseThatWouldNotRestoreSaysSoAndMarksItForTheRepair) {
    PutFile(Archive, "earlier");
    // The directory, page 2, called free in the page map, page 0.
    Dm.db.Close();
    std::string damaged = test::FileContent(Database);
    damaged[380 + 40] &= ~(1 << 2);
    PutFile(Database, damaged);
    Dm.db.Open();
    Run();
    EXPECT_EQ(
        TakeMessages(),
        TTexts{"Záloha nebyla uložena: databáze je poškozená a ze zálohy by ji nešlo obnovit.\n\nSoubor databáze je "
               "poškozený (chyba 20320: Database file is damaged: the page map calls page 2 of the directory "
               "free).\n\nNejprve databázi opravte: zavřete katalog, spusťte ho znovu a na otázku, zda databázi "
               "opravit, odpovězte Ano."});
    EXPECT_EQ(test::FileContent(Archive), "earlier");
    // Marked as a commit cut short is.
    EXPECT_EQ(test::FileContent(Database)[42], 1);
    damaged[42] = 1;
    EXPECT_TRUE(test::FileContent(Database) == damaged);

    // The way out that the message gives: the catalogue asks in Czech, and Ano repairs.
    Dm.db.Close();
    Dm.db.Open();
    const TTexts asked = TakeMessages();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), RepairQuestion(Database));
    Run();
    EXPECT_EQ(TakeMessages(), TTexts{"Hotovo"});
}

TEST_F(Backup, RestoringIsHandedOverToItsProgram) {
    Choose("Obnovit ze zálohy");
    EXPECT_EQ(TakeMessages(), TTexts{"Nyní se ukončí program a po obnově se opět spustí."});
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Restore});
    EXPECT_FALSE(Form.isVisible());
}

}  // namespace
}  // namespace zorvan
