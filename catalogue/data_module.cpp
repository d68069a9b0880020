#include "catalogue/data_module.hpp"

#include "catalogue/database_messages.hpp"
#include "platform/dataset/database_error.hpp"
#include "platform/system/file.hpp"
#include "platform/ui/message_box.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {
namespace {

void Open(kes::TKESDatabase& database, const std::filesystem::path& file) {
    database.SetDatabaseFileName(file);
    // One that the user has had to type in holds until the program ends.
    if (database.Password.empty()) database.Password = DatabasePassword();
    // Opening leaves it as the file was opened the last time.
    if (!database.Connected()) database.ReadOnly = false;
    database.Open();
}

}  // namespace

Tdm::Tdm() {
    platform::SetErrorText(ErrorText);
    const auto askForRepair = [](kes::TKESDatabase& database) {
        return platform::Confirm(RepairQuestion(database.DatabaseFileName()));
    };
    db.OnNeedRepair = askForRepair;
    db_ftp.OnNeedRepair = askForRepair;
    db.SetDatabaseName(GamesDatabaseName);
    db.MultiUser = true;
    db.SetKeepConnection(false);
    tab.SetDatabaseName(GamesDatabaseName);
    tab_copy.SetDatabaseName(GamesDatabaseName);
    ds.SetDataSet(&tab);
    ds.AutoEdit = false;

    db_ftp.SetDatabaseName(FtpDatabaseName);
    db_ftp.SetKeepConnection(false);
    ftp_tab.SetDatabaseName(FtpDatabaseName);
    ftp_tab.SetTableName("ftp");
    ds_ftp.SetDataSet(&ftp_tab);
}

void Tdm::OpenGamesDatabase(const TDatabaseSettings& settings) {
    db.SetDatabaseName(settings.DatabaseName);
    try {
        Open(db, settings.DatabasePath);
    } catch (const platform::EDatabaseError& error) {
        if (db.Connected() || platform::FileExists(settings.DatabasePath)) throw;
        throw platform::EException(MissingDatabase(settings.DatabasePath, error.what()));
    }
}

void Tdm::OpenFtpDatabase() {
    Open(db_ftp, DatabaseFolder() / FtpDatabaseName);
    // It too keeps what the last opening found.
    if (!ftp_tab.Active()) ftp_tab.ReadOnly = false;
    ftp_tab.Open();
}

void Tdm::CloseFtpDatabase() {
    ftp_tab.Close();
    db_ftp.Close();
}

}  // namespace zorvan
