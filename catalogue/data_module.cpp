#include "catalogue/data_module.hpp"

#include <string_view>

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

constexpr int RepairNeededError = 20302;

}  // namespace

bool NeedsRepair(const std::exception& error) {
    const auto* const engineError = dynamic_cast<const kes::EKESException*>(&error);
    // Some operations pass the engine's error on inside their own.
    return (engineError && engineError->NativeError() == RepairNeededError) ||
           std::string_view(error.what()).find("Native error: 20302") != std::string_view::npos;
}

std::string ErrorText(const std::exception& error) {
    if (!NeedsRepair(error)) return {};
    return "Databázi je třeba opravit: změny v ní nebyly úplně zapsány. Dokud nebude opravena, nelze do ní nic "
           "uložit.\n\n"
           "Zavřete katalog Zorvan, a je-li spuštěný ještě jinde, zavřete ho i tam. Pak ho spusťte znovu a na otázku, "
           "zda databázi opravit, odpovězte Ano.";
}

Tdm::Tdm() {
    platform::SetErrorText(ErrorText);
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
    Open(db, settings.DatabasePath);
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
