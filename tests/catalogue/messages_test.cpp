#include <functional>

#include "catalogue/backup_database.hpp"
#include "catalogue/data_module.hpp"
#include "catalogue/database_messages.hpp"
#include "catalogue/download_form.hpp"
#include "catalogue/ftp_settings_form.hpp"
#include "catalogue/game_table.hpp"
#include "engine/foundation/exception.hpp"
#include "generator/html_form.hpp"
#include "platform/net/curl_session.hpp"
#include "platform/net/ftp_client.hpp"
#include "restore/restore_database.hpp"
#include "suite/hand_off.hpp"
#include "suite/settings.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/czech_message.hpp"
#include "tests/support/desktop/servers.hpp"
#include "tests/support/files.hpp"
#include "uploader/upload_form.hpp"

namespace zorvan {
namespace {

using TMessageMaker = std::function<std::string()>;

/// The message of what `action` raises.
std::string Raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(nothing raised)";
}

/// The messages of the four programs that a user meets when something is refused or fails, each made as the program
/// makes it. The windows' own tests show that each appears where it belongs.
using Messages = TCatalogueTest;

TEST_F(Messages, OfEveryRefusalAndFailureAreCzechAndNameTheCause) {
    const test::TFtpServer server;
    const auto login = [&server](const std::string& password, int port) {
        return Raised([&] {
            platform::TFtpAccount account = server.Account();
            account.Port = port;
            account.Password = password;
            platform::TFtpClient().Open(account);
        });
    };
    const std::filesystem::path junk = User.Home() / "záloha.unc";
    test::PutFile(junk, "no archive");

    const struct {
        const char* program;
        TMessageMaker message;
        const char* cause;
    } cases[] = {
        {"Zorvan", [this] { return ClearArchiveQuestion(Dm.tab); }, "nemá adresu ke stažení"},
        {"Zorvan", [] { return DropTableQuestion("Chůze", 3); }, "počet her: 3"},
        {"Zorvan", [] { return TableNameTaken("vytvořit", NewTableName); }, "už v databázi je"},
        {"Zorvan", [] { return std::string(HeldElsewhere); }, "má je otevřené jiný spuštěný katalog"},
        {"Zorvan",
         [] {
             return DownloadFailure("http://127.0.0.1:1/hra.zip",
                                    platform::ECurlError(CURLE_COULDNT_CONNECT, "Failed to connect").what());
         },
         "nelze spojit"},
        {"Zorvan, Upload", [&] { return login("wrong", FtpPort()); }, "heslo není správné"},
        {"Zorvan, Upload", [&] { return login(server.Account().Password, 1); }, "neodpovídá"},
        {"Upload", [] { return std::string(UploadStopped); }, "zastaveno"},
        {"Upload", [] { return std::string(UploadResumed); }, "přerušilo"},
        {"Upload", [] { return std::string(platform::FtpRefusal("553 Could not create file.").what()); },
         "odmítl soubor uložit"},
        {"Zorvan", [] { return RepairQuestion("/data/gmdbs.ner"); }, "nebyla naposledy správně zavřena"},
        {"Zorvan", [] { return ErrorText(kes::EKESException(20302, "Database file needs repair")); },
         "Databázi je třeba opravit"},
        {"Zorvan",
         [&] {
             const std::filesystem::path missing = User.Home() / "smazaná.ner";
             const TDatabaseSettings settings = LoadDatabaseSettings().value();
             Dm.db.Close();
             const std::string message = Raised([&] { Dm.OpenGamesDatabase({missing, settings.DatabaseName}); });
             Dm.OpenGamesDatabase(settings);
             return message;
         },
         "nebyla nalezena"},
        {"Zorvan",
         [] {
             return ErrorText(kes::EKESException(30370, "Cannot Truncate File '%s' to %d bytes: the disk is full",
                                                 "/d/x.ner", 8192));
         },
         "došlo místo"},
        {"Zorvan",
         [&] {
             // As a table made by hand may lack it.
             Sql("ALTER TABLE [E-H] DROP COLUMN File");
             SelectTable("E-H");
             try {
                 (void)Dm.tab.FieldByName("File");
             } catch (const std::exception& error) {
                 return ErrorText(error);
             }
             return std::string("(nothing raised)");
         },
         "chybí sloupec \"File\""},
        {"Zorvan", [] { return RepairReport("Table 'A-D': record 3 lost"); }, "byla opravena"},
        {"Zorvan",
         [&] {
             const platform::TTemporaryFolder folder;
             std::filesystem::create_symlink(junk, folder / "Zorvan_backup.unc");
             return Raised([&] { BackUpDatabase(Dm.db, folder.Path(), {}); });
         },
         "odkaz nebo jiný než obyčejný soubor"},
        {"Upload, Generator",
         [] {
             SaveHandOff({.Name = "Jiná hra", .Publication = "{B}"});
             return Raised([] { LoadHandOff("{A}"); });
         },
         "převzalo publikování jiné hry"},
        {"Generator", [] { return std::string(NoHandOff); }, "konfigurační soubor"},
        {"Restore",
         [&] {
             // As when the catalogue hands over to Restore.
             Dm.db.Close();
             return Raised([&] { RestoreDatabase(junk, [](std::int64_t, std::int64_t) {}); });
         },
         "není archivem 7z"},
        {"Restore",
         [&] {
             std::filesystem::remove(DatabaseSettingsFile());
             return Raised([&] { RestoreDatabase(junk, [](std::int64_t, std::int64_t) {}); });
         },
         "Umístění databáze není známo"},
    };
    for (const auto& c : cases) EXPECT_TRUE(test::IsCzechWithCause(c.message(), c.cause)) << c.program;

    // The help page is not installed beside the tests.
    Dm.db.Open();
    Choose("Nápověda");
    EXPECT_TRUE(test::IsCzechWithCause(WaitForMessage(), "chybí"));
}

TEST_F(Messages, OfTheEngineAfterARepairFollowTheCataloguesSentence) {
    const TCatalogueDialogs dialogs;
    kes::UserInterface().Notify(kes::TKESMessageKind::Warning, "Table 'A-D': record 3 lost");
    EXPECT_EQ(TakeMessages(), TTexts{"Databáze byla opravena. Co se při opravě ztratilo nebo změnilo, uvádí tento "
                                     "záznam:\n\nTable 'A-D': record 3 lost"});
    kes::UserInterface().Notify(kes::TKESMessageKind::Information, "Converted");
    EXPECT_EQ(TakeMessages(), TTexts{"Converted"});
}

}  // namespace
}  // namespace zorvan
