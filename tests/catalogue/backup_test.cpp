#include "platform/base/format.hpp"
#include "platform/system/file.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::Click;
using test::PutFile;

class Backup : public TCatalogueTest {
protected:
    void Run() {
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
        EXPECT_EQ(test::FilesBelow(Target.Path()), TTexts{"Zorvan_backup.unc"});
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

TEST_F(Backup, RestoringIsHandedOverToItsProgram) {
    Choose("Obnovit ze zálohy");
    EXPECT_EQ(TakeMessages(), TTexts{"Nyní se ukončí program a po obnově se opět spustí."});
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Restore});
    EXPECT_FALSE(Form.isVisible());
}

}  // namespace
}  // namespace zorvan
