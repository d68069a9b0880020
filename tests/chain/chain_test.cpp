#include <stdexcept>

#include "engine/engine.hpp"
#include "platform/base/format.hpp"
#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"
#include "tests/catalogue/installation.hpp"
#include "tests/chain/running_programs.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/desktop/servers.hpp"
#include "tests/support/desktop/virtual_desktop.hpp"
#include "tests/support/files.hpp"
#include "tests/support/patience.hpp"

// The real programs, side by side with real servers, worked from the keyboard alone.

namespace zorvan {
namespace {

using test::FileContent;
using test::FilesBelow;

constexpr const char* Catalogue = "Zorvan- databáze her";
constexpr const char* FtpSettings = "Zorvan - Nastavení FTP";
constexpr const char* Generator = "Zorvan - generátor HTML tagů";
constexpr const char* MessageBox = "Zorvan";
constexpr const char* PopupMenu = "Zorvan";

// The keys that lead to the catalogue's commands.
constexpr const char* Quit = "alt Down Return";
constexpr const char* BackUp = "alt Right Down Return";
constexpr const char* RestoreBackup = "alt Right Down Down Return";
constexpr const char* Download = "alt Right Right Right Down Return";
constexpr const char* Publish = "alt Right Right Right Down Up Return";
constexpr const char* SetUpFtp = "alt Right Right Right Right Down Return";

class Chain : public testing::Test {
protected:
    Chain() {
        Install();
        create_directories(Ftp.Root() / "www/hry");
        test::MakeZipArchive(Web.Root() / "akce.zip", GameFiles);
        // The first game of the first table, so that it is the active one whenever the catalogue starts.
        Sql(
            platform::Format("INSERT INTO [A-D] (Název, Popis, Instrukce, Šířka, Výška, File, Folder) "
                             "VALUES ('Akční hra', 'Střílečka', 'Myš', 640, 480, '%s', 'akce')",
                             Web.Url("akce.zip")));
    }

    /// There is no going on without what is waited for, so a failure raises.
    void WaitFor(const std::string& what, const std::function<bool()>& condition) {
        if (test::Eventually(condition)) return;
        throw std::runtime_error(platform::Format("Waited for %s in \"%s\"", what, Desktop.ActiveCaption()));
    }

    /// Waits until that window has the keyboard.
    void In(const std::string& caption) {
        WaitFor(platform::Quoted(caption, '"'), [&] { return Desktop.ActiveCaption() == caption; });
    }

    void Press(const std::string& caption, const std::string& keys) {
        In(caption);
        Desktop.Press(keys);
    }

    /// Types each text into a field and goes on to the next one.
    void Fill(const std::string& caption, const std::vector<std::string>& texts) {
        In(caption);
        for (const std::string& text : texts) Desktop.Type(text + "\t");
    }

    void Acknowledge() { Press(MessageBox, "Return"); }

    /// In a catalogue that has the focus where it starts: opens the first table, as a backup leaves none open, and
    /// types at the end of its first game's description.
    void AddToDescription(const std::string& text) {
        Press(Catalogue, "Tab Tab space Tab Tab Menu");
        // A menu takes all keys while it is open, also those that the program comes to only after closing it.
        WaitFor("the menu to open", [&] { return Desktop.IsShowing(PopupMenu); });
        Desktop.Press("Down Return");
        WaitFor("the menu to close", [&] { return !Desktop.IsShowing(PopupMenu); });
        Desktop.Press("ctrl+End");
        Desktop.Type(text);
    }

    void ExpectEndOf(const std::string& program) {
        if (const auto ended = Programs.Ends(program); !ended) throw std::runtime_error(ended.message());
    }

    static std::string Stored(const char* columns) {
        return Sql(platform::Format("SELECT %s FROM [A-D] WHERE Folder = 'akce'", columns)).at(0);
    }

    void StartForTheFirstTime() {
        Programs.Start(CATALOGUE);
        // The search needs nothing from the user, and starts the catalogue anew.
        ExpectEndOf("Zorvan");
        EXPECT_EQ(LoadDatabaseSettings().value().DatabasePath, Database);
    }

    void DescribeAndDownloadTheGame() {
        AddToDescription(" <pro dva>\t");
        Desktop.Press(Download);
        Acknowledge();
        In(Catalogue);
        EXPECT_EQ(Stored("Popis, zip_name"), "Střílečka <pro dva>|akce.zip");
        EXPECT_TRUE(is_empty(ProductFolder() / "download"));
    }

    void TestAndSaveTheFtpSettings() {
        Press(Catalogue, SetUpFtp);
        Acknowledge();
        Fill(FtpSettings, {Ftp.Account().Server, Ftp.Account().UserName, Ftp.Account().Password, "/www/hry"});
        Desktop.Press("space Tab Tab Return");  // Passive mode, and the test.
        Press(std::string(FtpSettings) + " : Připojeno", "Tab Tab Tab Tab Return");
        Acknowledge();
    }

    /// Starts a second catalogue beside the program that runs, which refuses to publish while that program runs, and
    /// closes it again.
    void TryToPublishFromAnotherCatalogue() {
        // The program that runs may still be taking the hand-off over, and change it so.
        const THandOff handOff = LoadHandOff();
        const TUploadedFiles files = LoadUploadedFiles();
        Programs.Start(CATALOGUE);
        Press(Catalogue, Publish);
        Acknowledge();
        Press(Catalogue, Quit);
        ExpectEndOf("Zorvan");
        EXPECT_EQ(LoadHandOff().Publication, handOff.Publication);
        EXPECT_EQ(LoadHandOff().Folder, handOff.Folder);
        EXPECT_EQ(LoadUploadedFiles(), files);
    }

    void UploadTheGame(bool withAnotherCatalogue = false) {
        Press(Catalogue, Publish);
        Acknowledge();
        ExpectEndOf("Zorvan");
        // Upload says that it has finished, and waits.
        In(MessageBox);
        if (withAnotherCatalogue) TryToPublishFromAnotherCatalogue();
        Acknowledge();
        ExpectEndOf("Upload");
        EXPECT_EQ(FilesBelow(Ftp.Root()).size(), GameFiles.size());
        for (const auto& [name, content] : GameFiles) {
            EXPECT_EQ(FileContent(Ftp.Root() / "www/hry/akce" / name), content) << name;
        }
    }

    void GenerateTheSnippets(bool withAnotherCatalogue = false) {
        In(Generator);
        if (withAnotherCatalogue) TryToPublishFromAnotherCatalogue();
        Fill(Generator, {"https://web.cz"});
        Desktop.Press("Return");
        Press("Zorvan - HTML ", "alt+F4");
        Press(Generator, "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return");
        Press("Zorvan Generator - potvrzení", "Return");
        ExpectEndOf("Generator");

        const std::string post = FileContent(ProductFolder() / "HTML/akce/akce-svisle-prispevek.html");
        for (const char* piece : {"<strong>Ak\xE8n\xED hra</strong>", "ka &lt;pro dva&gt;\r\n",
                                  "\"https://web.cz/hry/akce/ak%C4%8Dn%C3%AD%20hra.swf\"", "/hry/akce/c.png\""}) {
            EXPECT_NE(post.find(piece), std::string::npos) << piece;
        }
        EXPECT_TRUE(FileContent(ProductFolder() / "HTML/akce/akce-svisle-hra.html")
                        .starts_with("<iframe\r\n  width=\"640\"\r\n  height=\"480\"\r\n"));
        EXPECT_TRUE(is_empty(UploadFolder()));
    }

    void BackUpTheDatabase() {
        Press(Catalogue, BackUp);
        Fill("Zorvan - Zálohování databáze", {User.Home()});
        Desktop.Press("Return");
        Acknowledge();
        test::PutFile(User.Home() / "unpacked.ner", test::ExtractWithSevenZip(Backup, "ZorvanHry-01"));
        EXPECT_EQ(file_size(User.Home() / "unpacked.ner"), file_size(Database));
        EXPECT_ANY_THROW(test::ExtractWithSevenZip(Backup, "wrong"));
    }

    void SpoilTheDescription() {
        AddToDescription(" omylem\t");
        Desktop.Press(RestoreBackup);
        Acknowledge();
        ExpectEndOf("Zorvan");
        EXPECT_EQ(Stored("Popis"), "Střílečka <pro dva> omylem");
    }

    void RestoreTheBackup() {
        Fill("Zorvan - obnovení databáze", {Backup});
        Desktop.Press("Return");
        Acknowledge();
        ExpectEndOf("Restore");
        In(Catalogue);
        EXPECT_EQ(Stored("Popis, zip_name"), "Střílečka <pro dva>|akce.zip");
    }

    void QuitWhileTyping() {
        AddToDescription("!");
        Desktop.Press(Quit);
        ExpectEndOf("Zorvan");
        EXPECT_EQ(Stored("Popis"), "Střílečka <pro dva>!");
        EXPECT_FALSE(Programs.AnyIsLeft());
    }

    const std::vector<test::TArchivedFile> GameFiles = {
        {"akční hra.swf", test::Noise(300'000)},
        {"a.png", test::PictureFile(160, 120)},
        {"b.png", test::PictureFile(300, 300)},
        {"c.png", test::PictureFile(100, 100)},
    };
    test::TNewUser User;
    const std::filesystem::path Database = DatabaseFolder() / GamesDatabaseName;
    const std::filesystem::path Backup = User.Home() / "Zorvan_backup.unc";
    test::THttpServer Web;
    test::TFtpServer Ftp;
    test::TVirtualDesktop Desktop;
    test::TRunningPrograms Programs;
    kes::TKESEngine Engine;
};

TEST_F(Chain, PublishesAGameAndRestoresABackup) {
    StartForTheFirstTime();
    DescribeAndDownloadTheGame();
    TestAndSaveTheFtpSettings();
    UploadTheGame();
    GenerateTheSnippets();
    BackUpTheDatabase();
    SpoilTheDescription();
    RestoreTheBackup();
    QuitWhileTyping();
}

TEST_F(Chain, PublishesTheGameItStartedForWhileAnotherCatalogueTriesToPublish) {
    StartForTheFirstTime();
    DescribeAndDownloadTheGame();
    TestAndSaveTheFtpSettings();
    UploadTheGame(true);
    GenerateTheSnippets(true);
    In(Catalogue);
}

}  // namespace
}  // namespace zorvan
