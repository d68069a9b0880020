#include "uploader/upload_form.hpp"

#include <map>

#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"
#include "tests/support/desktop/fake_starter.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/desktop/servers.hpp"
#include "tests/support/desktop/window_test.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::FileContent;
using test::FilesBelow;
using test::PutFile;
using test::TMessages;
using TNames = std::vector<std::string>;

constexpr const char* Farewell = "Nyní se ukončí program a spustí se program pro generování HTML tagu na váš web.";

class Upload : public test::TWindowTest {
protected:
    Upload() {
        create_directories(Server.Root() / "www/moje hry");
        create_directories(Game.UnpackedFolder());
        PutFile(Game.ArchiveCopy(), "");
        test::Find<QTimer>(Form, "T1").setInterval(0);
    }

    void Start() {
        SaveHandOff(HandOff);
        test::Show(Form);
    }

    std::string ExpectStoppedBy(std::string_view words) {
        const std::string message = WaitForMessage();
        EXPECT_NE(message.find(words), std::string::npos) << message;
        EXPECT_NE(Status(), "Hotovo");
        EXPECT_FALSE(test::Find<QTimer>(Form, "T1").isActive());
        EXPECT_TRUE(Form.isVisible());
        // Closing would report a transfer that had gone on.
        Form.close();
        EXPECT_EQ(TakeMessages(), TMessages{});
        EXPECT_TRUE(Starter.Started.empty());
        EXPECT_EQ(LoadUploadedFiles(), TUploadedFiles{});
        return message;
    }

    /// Whatever happens next, the password is not left in the file for it.
    void ExpectNoPasswordInHandOff() const {
        const std::string content = FileContent(HandOffFile());
        EXPECT_EQ(content.find(HandOff.Password), std::string::npos) << content;
        EXPECT_EQ(LoadHandOff().Server, HandOff.Server);
    }

    std::string Status() const { return test::Find<QLabel>(Form, "lb").text().toStdString(); }

    test::TFtpServer Server;
    TGameFolder Game{"žlutý had"};
    std::filesystem::path Remote = Server.Root() / "www/moje hry/žlutý had";
    THandOff HandOff{.User = Server.Account().UserName,
                     .Server = "127.0.0.1",
                     .Directory = "/www/moje hry",
                     .Password = Server.Account().Password,
                     .Folder = Game.Name(),
                     .Publication = "{A}"};
    test::TFakeStarter Starter;
    Tfrm_Upload Form{"{A}", std::ref(Starter)};
};

TEST_F(Upload, SendsTheGameNamesItsFilesAndStartsTheGenerator) {
    const std::map<std::string, std::string> files = {
        {"a střední.jpg", test::PictureFile(150, 120, "JPG")},
        {"b malý.png", test::PictureFile(96, 96)},
        {"c čti mě.txt", "a\r\nb\n"},
        {"d prázdný", ""},
        {"e velký.png", test::PictureFile(320, 280)},
        {"Žlutý had #1.SWF", test::Noise(500'000)},
    };
    for (const auto& [name, content] : files) PutFile(Game.UnpackedFolder() / name, content);
    PutFile(Game.UnpackedFolder() / "levels/1.swf", "");
    Start();

    EXPECT_EQ(WaitForMessage(), Farewell);
    EXPECT_EQ(Status(), "Hotovo");
    EXPECT_EQ(FilesBelow(Remote).size(), files.size());
    for (const auto& [name, content] : files) EXPECT_EQ(FileContent(Remote / name), content) << name;
    EXPECT_EQ(LoadUploadedFiles(), (TUploadedFiles{"e velký.png", "a střední.jpg", "b malý.png", "Žlutý had #1.SWF"}));
    EXPECT_FALSE(exists(Game.ArchiveCopy()));
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Generator});
    EXPECT_FALSE(Form.isVisible());
    ExpectNoPasswordInHandOff();
}

TEST_F(Upload, FinishesAnEmptyGameAndStaysOpenWhenTheGeneratorCannotStart) {
    Starter.Fails = true;
    Start();
    EXPECT_EQ(WaitForMessage(), Farewell);
    EXPECT_EQ(WaitForMessage(), "cannot start");
    EXPECT_TRUE(is_directory(Remote));
    EXPECT_TRUE(Form.isVisible());
    EXPECT_FALSE(IsBeingHandedOver());
}

TEST_F(Upload, GoesOnAfterAConnectionThatBrokeOnce) {
    PutFile(Game.UnpackedFolder() / "cut-once.swf", test::Noise(500'000));
    Start();
    EXPECT_EQ(WaitForMessage(), UploadResumed);
    EXPECT_EQ(WaitForMessage(), Farewell);
    EXPECT_EQ(FileContent(Remote / "cut-once.swf"), test::Noise(500'000));
}

TEST_F(Upload, StopsAtAWrongPasswordAndSaysWhatToDo) {
    HandOff.Password = "wrong";
    Start();
    const std::string refused = ExpectStoppedBy(
        "Server odmítl přihlášení: uživatelské jméno nebo heslo není správné. Opravte je v katalogu Zorvan v okně "
        "Nastavení FTP (nabídka FTP) a zkuste to znovu.\n\nPodrobnosti: 530 ");
    EXPECT_TRUE(refused.starts_with("Server odmítl")) << refused;
}

TEST_F(Upload, StopsAtAStoppedServerAndSaysWhatToDo) {
    // Nothing listens on that port.
    const test::TScopedVariable stopped("ZORVAN_FTP_PORT", "1");
    Start();
    const std::string message = ExpectStoppedBy("Podrobnosti: ");
    EXPECT_TRUE(
        message.starts_with("Se serverem se nelze spojit: na své adrese neodpovídá. Zkontrolujte název "
                            "serveru a to, že server běží, a zkuste to znovu.\n\nPodrobnosti: "))
        << message;
}

TEST_F(Upload, StopsAtAFolderThatExistsOnTheServerAndSaysWhatToDo) {
    create_directory(Remote);
    Start();
    const std::string message =
        ExpectStoppedBy("Na serveru nelze vytvořit složku hry \"žlutý had\" v adresáři \"/www/moje hry\": 550 ");
    EXPECT_NE(message.find("Je-li tam už, nejprve ji tam smažte."), std::string::npos) << message;
    ExpectNoPasswordInHandOff();
}

TEST_F(Upload, StopsAtARefusedFile) {
    for (const char* name : {"a", "b refused", "c"}) PutFile(Game.UnpackedFolder() / name, "x");
    Start();
    const std::string message =
        ExpectStoppedBy("Soubor \"b refused\" se nepodařilo nahrát na server.\n\nServer odmítl");
    EXPECT_NE(message.find("Podrobnosti: 553 "), std::string::npos) << message;
    EXPECT_EQ(MessageCaption, "Chyba nahrávání");
    EXPECT_EQ(Status(), "Soubor a byl nahrán");
    EXPECT_EQ(FilesBelow(Remote), TNames{"a"});
}

TEST_F(Upload, StopsAtAConnectionThatKeepsBreaking) {
    PutFile(Game.UnpackedFolder() / "cut-always.swf", test::Noise(500'000));
    Start();
    ExpectStoppedBy("Spojení se serverem se přerušilo.");
    EXPECT_EQ(MessageCaption, "Chyba nahrávání");
}

TEST_F(Upload, TouchesNothingForAFolderNameThatIsAPath) {
    PutFile(ProductFolder() / "precious.zip", "");
    HandOff.Folder = "../precious";
    Start();
    ExpectStoppedBy("Neplatný název složky");
    EXPECT_TRUE(exists(ProductFolder() / "precious.zip"));
}

TEST_F(Upload, EndsWithoutTheGeneratorWhenClosedDuringATransfer) {
    PutFile(Game.UnpackedFolder() / "stalled.swf", test::Noise(500'000));
    Start();
    ASSERT_TRUE(test::WaitFor([&] { return exists(Remote / "stalled.swf"); }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Form.close());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "it waited for the time-out";
    EXPECT_EQ(TakeMessages(), TMessages{UploadStopped});
    EXPECT_TRUE(Starter.Started.empty());
    EXPECT_EQ(FilesBelow(UploadFolder()), (TNames{"upload.dat", "žlutý had/stalled.swf"}));
    ExpectNoPasswordInHandOff();
}

TEST_F(Upload, LeavesAloneAPublicationThatTookTheHandOffBeforeItStarted) {
    const TGameFolder other("jiná");
    PutFile(other.ArchiveCopy(), "");
    HandOff = {.Password = "heslo B", .Folder = other.Name(), .Name = "Jiná hra", .Publication = "{B}"};
    SaveHandOff(HandOff);
    const std::string handOff = FileContent(HandOffFile());
    test::Show(Form);
    ExpectStoppedBy("Soubor upload.dat mezitím převzalo publikování jiné hry (\"Jiná hra\").");
    EXPECT_EQ(FileContent(HandOffFile()), handOff);
    EXPECT_TRUE(exists(other.ArchiveCopy()) && exists(Game.ArchiveCopy()));
    EXPECT_FALSE(exists(Server.Root() / "www/moje hry/jiná"));
}

TEST_F(Upload, WaitsForTheLockOfThePublicationAndStopsWithoutIt) {
    test::TFakeClock clock;
    std::optional<TPublicationLock> other = TPublicationLock::TryTake();
    Start();
    ExpectStoppedBy("Hru nelze nahrát: publikování jiné hry drží soubor upload.dat a ještě neskončilo.");
    EXPECT_NE(FileContent(HandOffFile()).find(HandOff.Password), std::string::npos);
    EXPECT_FALSE(exists(Remote));
}

TEST_F(Upload, TakesTheLockOnceTheCatalogueHasLetGoOfIt) {
    test::TFakeClock clock;
    std::optional<TPublicationLock> catalogue = TPublicationLock::TryTake();
    clock.OnSleep = [&] { catalogue.reset(); };
    Start();
    EXPECT_EQ(WaitForMessage(), Farewell);
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Generator});
    EXPECT_TRUE(IsBeingHandedOver());
    // It has let go of it for the generator.
    EXPECT_TRUE(TPublicationLock::TryTake());
}

}  // namespace
}  // namespace zorvan
