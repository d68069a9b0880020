#include <csignal>

#include "catalogue/ftp_settings.hpp"
#include "catalogue/game_table.hpp"
#include "engine/engine.hpp"
#include "platform/system/folders.hpp"
#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"
#include "suite/programs.hpp"
#include "suite/settings.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/desktop/servers.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/files.hpp"
#include "tests/support/forked_process.hpp"

namespace zorvan {
namespace {

using test::Click;
using test::Find;

constexpr const char* Farewell = "Nyní se ukončí program a po nahrání souboru na FTP se opět spustí.";

void TypeInto(QDialog& dialog, const char* edit, const std::string& text) {
    test::Type(Find<QLineEdit>(dialog, edit), platform::ToQString(text));
}

TEST(LastDirName, IsWhatFollowsTheLastSlash) {
    const struct {
        const char* directory;
        const char* name;
    } cases[] = {{"/public/hry/", "hry"}, {"//www/hry", "hry"}, {"/", ""}, {"hry", ""}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExtractLastDirName(c.directory), c.name) << c.directory;
}

using FtpSettings = TCatalogueTest;

TEST_F(FtpSettings, AreTriedOnTheServerWithoutShowingThePasswordAndSaved) {
    const test::TFtpServer server;
    test::PutFile(server.Root() / "home/žába.txt", "");
    test::PutFile(server.Root() / "home/staré hry/a.swf", "");

    WhenDialogOpens([&](QDialog& dialog) {
        EXPECT_TRUE(WaitForMessage().starts_with("Doporučení:\nVytvořte na vašem FTP"));
        TypeInto(dialog, "edtServer", server.Account().Server);
        TypeInto(dialog, "edtUser", server.Account().UserName);
        TypeInto(dialog, "edtPassword", server.Account().Password);
        Find<QCheckBox>(dialog, "cbPassiveMode").click();
        Click(dialog, "btnLogin");
        EXPECT_EQ(dialog.windowTitle(), "Zorvan - Nastavení FTP : Připojeno");
        EXPECT_EQ(Find<QLineEdit>(dialog, "edtStartDir").text(), "/home");
        const auto& listing = Find<QListWidget>(dialog, "lbList");
        EXPECT_TRUE(listing.count() == 2 && listing.item(0)->text() == "/staré hry" &&
                    listing.item(1)->text() == "žába.txt");
        const QString log = Find<QPlainTextEdit>(dialog, "memLog").toPlainText();
        EXPECT_TRUE(log.contains("USER webmaster") && !log.contains("tajne")) << log.toStdString();

        Click(dialog, "btnLogin");
        Click(dialog, "btnLogout");
        EXPECT_EQ(dialog.windowTitle(), "Zorvan - Nastavení FTP");
        EXPECT_EQ(listing.count(), 0);
        Click(dialog, "btn_save");
    });
    Choose("FTP");

    EXPECT_EQ(TakeMessages(), (TTexts{"Již jste přihlášen. Prosím odhlašte se.", "Nastavení bylo uloženo."}));
    const TFtpSettings saved = LoadFtpSettings();
    EXPECT_TRUE(saved.GameDir == "home" && saved.PassiveMode && !saved.AsciiMode);
    Dm.db_ftp.Close();
    Dm.OpenFtpDatabase();
    EXPECT_EQ(Dm.ftp_tab.FieldByName("password").AsString(), server.Account().Password);
}

TEST_F(FtpSettings, ATestWithAWrongPasswordOrAStoppedServerSaysWhatToDoInCzech) {
    const test::TFtpServer server;
    WhenDialogOpens([&](QDialog& dialog) {
        WaitForMessage();
        TypeInto(dialog, "edtServer", server.Account().Server);
        TypeInto(dialog, "edtUser", server.Account().UserName);
        TypeInto(dialog, "edtPassword", "wrong");
        Click(dialog, "btnLogin");
        EXPECT_EQ(WaitForMessage(),
                  "Server odmítl přihlášení: uživatelské jméno nebo heslo není správné. Opravte je v katalogu Zorvan "
                  "v okně Nastavení FTP (nabídka FTP) a zkuste to znovu.\n\nPodrobnosti: 530 Authentication failed.");
        {
            const test::TScopedVariable stopped("ZORVAN_FTP_PORT", "1");
            Click(dialog, "btnLogin");
        }
        const std::string message = WaitForMessage();
        EXPECT_TRUE(message.starts_with("Se serverem se nelze spojit: na své adrese neodpovídá.")) << message;
        EXPECT_EQ(dialog.windowTitle(), "Zorvan - Nastavení FTP");
        dialog.reject();
    });
    Choose("FTP");
    EXPECT_EQ(TakeMessages(), TTexts{});
}

/// Another catalogue, a process of its own, that saves the FTP access data with `value` in each and keeps them open as
/// long as this object lives.
class TOtherCatalogue {
public:
    explicit TOtherCatalogue(const std::string& value)
        : FProcess([value](test::TForkedProcess& parent) {
              kes::TKESDatabase database("other.ner", DatabaseFolder() / FtpDatabaseName);
              database.Password = DatabasePassword();
              kes::TKESTable table("other.ner", "ftp");
              table.Open();
              EXPECT_FALSE(database.ReadOnly);
              table.Edit();
              for (platform::TField* field : table.Fields()) field->SetAsString(value + ' ' + field->FieldName());
              table.Post();
              parent.Yield();
          }) {
        EXPECT_TRUE(FProcess.Await());
    }
    ~TOtherCatalogue() {
        FProcess.Signal();
        EXPECT_EQ(FProcess.Finish(), 0);
    }

private:
    test::TForkedProcess FProcess;
};

TEST_F(FtpSettings, CannotBeSavedWhileAnotherCatalogueHasThemOpenAndSaySoInCzech) {
    const auto open = [this](bool canSave) {
        WhenDialogOpens([this, canSave](QDialog& dialog) {
            EXPECT_TRUE(WaitForMessage().starts_with("Doporučení:"));
            if (!canSave) {
                EXPECT_EQ(WaitForMessage(),
                          "Nastavení FTP teď nelze uložit: má je otevřené jiný spuštěný katalog "
                          "Zorvan v okně Nastavení FTP. Zavřete tam to okno a otevřete nastavení "
                          "znovu.");
                // Only shown: neither a click nor a key starts an edit, and none says so in English.
                Click(dialog, "edtServer");
                TypeInto(dialog, "edtServer", "mine");
                EXPECT_EQ(Find<QLineEdit>(dialog, "edtServer").text(), "the other's server");
                EXPECT_FALSE(Dm.ftp_tab.IsEditing());
            }
            EXPECT_EQ(Find<QWidget>(dialog, "btn_save").isEnabled(), canSave);
            dialog.reject();
        });
        Choose("FTP");
        EXPECT_EQ(TakeMessages(), TTexts{});
    };
    {
        const TOtherCatalogue other("the other's");
        open(false);
    }
    // The one that was refused first gets its turn, as does the other after it.
    open(true);
    WhenDialogOpens([this](QDialog& dialog) {
        WaitForMessage();
        TypeInto(dialog, "edtServer", "mine");
        Click(dialog, "btn_save");
        if (dialog.isVisible()) dialog.reject();
    });
    Choose("FTP");
    EXPECT_EQ(TakeMessages(), TTexts{"Nastavení bylo uloženo."});
    const TOtherCatalogue other("the other's again");
}

TEST_F(FtpSettings, AreAskedForBeforeTheFirstUploadAndAFailedSaveIsNoSuccess) {
    test::TFaultyFileSystem files;
    files.Fail(test::TFileOperation::Replace, 1);
    WhenDialogOpens([](QDialog& dialog) {
        TypeInto(dialog, "edtStartDir", "/www/hry");
        Click(dialog, "btn_save");
    });
    Click(Form, "btn_upload");

    const TTexts messages = TakeMessages();
    ASSERT_EQ(messages.size(), 3U);
    EXPECT_EQ(messages[0], "Nemůžete nahrávat na FTP pokud nebudete mít nastavené přístupové údaje!");
    EXPECT_NE(messages[2].find("No space left"), std::string::npos) << messages[2];
    EXPECT_TRUE(Starter.Started.empty());
}

/// A program of another catalogue's publication, a process of its own that holds the publication's lock until it is
/// killed.
class TOtherPublication {
public:
    TOtherPublication()
        : FProcess([](test::TForkedProcess& parent) {
              const std::optional<TPublicationLock> lock = TPublicationLock::TryTake();
              EXPECT_TRUE(lock);
              parent.Yield();
              raise(SIGKILL);
          }) {
        EXPECT_TRUE(FProcess.Await());
    }

    void Die() {
        FProcess.Signal();
        EXPECT_EQ(FProcess.Finish(), 128 + SIGKILL);
    }

private:
    test::TForkedProcess FProcess;
};

class Publishing : public TCatalogueTest {
protected:
    Publishing() {
        SaveFtpSettings({.GameDir = "hry"});
        Dm.OpenFtpDatabase();
        Dm.ftp_tab.Edit();
        for (platform::TField* field : Dm.ftp_tab.Fields()) field->SetAsString("the " + field->FieldName());
        Dm.ftp_tab.Post();
        Dm.CloseFtpDatabase();
    }

    void ExpectRefusal() {
        Click(Form, "btn_upload");
        EXPECT_EQ(TakeMessages().size(), 1U);
        EXPECT_TRUE(Starter.Started.empty());
        EXPECT_TRUE(Form.isVisible());
    }

    const TGameFolder Game{"bludiste"};
};

TEST_F(Publishing, UnpacksTheGameAfreshAndHandsOverToTheUploader) {
    test::PutFile(Game.UnpackedFolder() / "left over.swf", "");
    Choose("Upravit instrukce", "mem_instrukce");
    Control<QPlainTextEdit>("mem_instrukce").insertPlainText("Šipky\n[FTP]\nServer=evil\n");
    Choose("Nahrát na FTP");

    EXPECT_EQ(TakeMessages(), TTexts{Farewell});
    EXPECT_EQ(test::FilesBelow(Game.UnpackedFolder()),
              (TTexts{"100x100.png", "160x120.png", "300x300.png", "bludiste.swf"}));
    const THandOff sent = LoadHandOff();
    EXPECT_EQ((TTexts{sent.User, sent.Server, sent.Directory, sent.Password, sent.WebFolder}),
              (TTexts{"the user", "the server", "the dir", "the password", "hry"}));
    EXPECT_EQ((TTexts{sent.Folder, sent.Name, sent.Instructions, sent.Width, sent.Height}),
              (TTexts{"bludiste", "Bludiště", "Šipky", "640", "480"}));
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Upload});
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(Publishing, SendsTheAccessDataAsTheFileHasThemNow) {
    const TOtherCatalogue other("newer");
    Choose("Nahrát na FTP");
    EXPECT_EQ(TakeMessages(), TTexts{Farewell});
    const THandOff sent = LoadHandOff();
    EXPECT_EQ((TTexts{sent.User, sent.Server, sent.Directory, sent.Password}),
              (TTexts{"newer user", "newer server", "newer dir", "newer password"}));
}

TEST_F(Publishing, StopsAtAnUnsafeArchive) {
    test::MakeZipArchive(User.Home() / "bludiste.zip", {{"../../evil", "x"}});
    StoreDownload(Dm.tab, User.Home() / "bludiste.zip");
    ExpectRefusal();
    EXPECT_FALSE(exists(ProductFolder() / "evil") || exists(HandOffFile()));
}

TEST_F(Publishing, StopsWhenTheHandOffCannotBeWritten) {
    platform::CreateFolders(HandOffFile());
    ExpectRefusal();
}

TEST_F(Publishing, StaysOpenWhenTheUploaderCannotBeStartedAndLeavesNoPasswordBehind) {
    Starter.Fails = true;
    Click(Form, "btn_upload");
    EXPECT_EQ(TakeMessages(), (TTexts{Farewell, "cannot start"}));
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(test::FileContent(HandOffFile()).find("the password"), std::string::npos);
    EXPECT_EQ(LoadHandOff().Folder, "bludiste");
    // Nothing runs for it, so it stands in the way of no publication.
    Starter.Fails = false;
    Click(Form, "btn_upload");
    EXPECT_EQ(TakeMessages(), TTexts{Farewell});
    EXPECT_EQ(LoadHandOff().Password, "the password");
}

TEST_F(Publishing, StopsAtAnArchiveWithTwoFilesOfOneName) {
    test::MakeZipArchive(User.Home() / "bludiste.zip", {{"bludiste.swf", "1"}, {"bludiste.swf", "2"}});
    StoreDownload(Dm.tab, User.Home() / "bludiste.zip");
    Click(Form, "btn_upload");
    const TTexts messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_NE(messages[0].find("it holds \"bludiste.swf\" twice"), std::string::npos) << messages[0];
    EXPECT_TRUE(Starter.Started.empty());
    EXPECT_FALSE(exists(Game.UnpackedFolder()) || exists(HandOffFile()));
}

/// The other catalogue's publication of the game "jina", as its uploader or generator has taken it over.
void StartAnotherPublication() {
    SaveHandOff({.Password = "heslo B", .Folder = "jina", .Name = "Jiná hra", .Publication = "{B}"});
    TakeOverHandOff("{B}");
    test::PutFile(TGameFolder("jina").UnpackedFolder() / "jina.swf", "");
}

const std::string AnotherRuns =
    "Hru teď nelze nahrát na FTP: právě se publikuje hra \"Jiná hra\", z tohoto nebo jiného okna katalogu, a běží k "
    "ní program Upload nebo Generator. Až skončí, nahrajte hru znovu.";

TEST_F(Publishing, IsRefusedWhileAnotherPublicationRunsAndThenTakesItsPlace) {
    StartAnotherPublication();
    const std::string handOff = test::FileContent(HandOffFile());
    TOtherPublication other;
    Click(Form, "btn_upload");
    EXPECT_EQ(TakeMessages(), TTexts{AnotherRuns});
    EXPECT_TRUE(Starter.Started.empty());
    EXPECT_TRUE(Form.isVisible());
    EXPECT_EQ(test::FileContent(HandOffFile()), handOff);
    EXPECT_EQ(test::FilesBelow(UploadFolder()), (TTexts{"jina/jina.swf", "upload.dat"}));

    // What a publication that died leaves behind stands in nobody's way.
    other.Die();
    Click(Form, "btn_upload");
    EXPECT_EQ(TakeMessages(), TTexts{Farewell});
    const THandOff sent = LoadHandOff();
    EXPECT_EQ(sent.Folder, "bludiste");
    EXPECT_FALSE(sent.Publication.empty() || sent.Publication == "{B}");
    EXPECT_EQ(PassedOnPublication(), sent.Publication);
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Upload});
}

TEST_F(Publishing, IsRefusedWhileAnotherPublicationIsHandedOverToItsNextProgram) {
    // The other catalogue has just started its uploader and ended.
    SaveHandOff({.Folder = "jina", .Name = "Jiná hra", .Publication = "{B}"});
    NoteHandOver("{B}");
    Click(Form, "btn_upload");
    EXPECT_EQ(TakeMessages(), TTexts{AnotherRuns});
    EXPECT_TRUE(Starter.Started.empty());
    EXPECT_EQ(LoadHandOff().Publication, "{B}");
}

}  // namespace
}  // namespace zorvan
