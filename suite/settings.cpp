#include "suite/settings.hpp"

#include <cstdlib>

#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"
#include "platform/system/file.hpp"
#include "platform/system/ini_file.hpp"
#include "platform/system/temporary_folder.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {
namespace {

constexpr const char* Section = "Database_Path";
constexpr const char* PathKey = "Database_Path";
constexpr const char* NameKey = "Database_Name";
constexpr const char* BackupPathKey = "Database_Backup_Path";
constexpr const char* LastBackupKey = "Last_Backup";

}  // namespace

std::filesystem::path PasswordFile() {
    return ProductFolder() / "zorvan.ini";
}

std::string DatabasePassword() {
    if (auto password = platform::TIniFile(PasswordFile()).Find("Database", "Password")) return *password;
    throw platform::EException(
        platform::Format("Chybí heslo databáze: v souboru \"%s\" není nastaveno [Database] Password.", PasswordFile()));
}

std::filesystem::path DatabaseSettingsFile() {
    return ProductFolder() / "gmdbs.dat";
}

std::optional<TDatabaseSettings> LoadDatabaseSettings() {
    if (!platform::FileExists(DatabaseSettingsFile())) return std::nullopt;
    const platform::TIniFile file(DatabaseSettingsFile());
    return TDatabaseSettings{file.ReadString(Section, PathKey), file.ReadString(Section, NameKey),
                             file.ReadString(Section, BackupPathKey), file.ReadString(Section, LastBackupKey)};
}

void SaveDatabaseSettings(const TDatabaseSettings& settings) {
    platform::TIniFile file(DatabaseSettingsFile());
    file.WriteString(Section, PathKey, settings.DatabasePath.native());
    file.WriteString(Section, NameKey, settings.DatabaseName);
    file.WriteString(Section, BackupPathKey, settings.BackupPath.native());
    if (!settings.LastBackup.empty()) file.WriteString(Section, LastBackupKey, settings.LastBackup.native());
    file.Save();
}

void RemoveStagedBackupCopy(const TDatabaseSettings& settings) {
    const std::filesystem::path& copy = settings.BackupPath;
    const std::string folder = copy.parent_path().filename();
    // The name that TTemporaryFolder gives: the prefix, a dash and six characters.
    const bool isOurs = copy.filename() == GamesDatabaseName &&
                        copy.parent_path().parent_path() == platform::SystemTemporaryFolder() &&
                        folder.size() == std::string_view(BackupStagingPrefix).size() + 7 &&
                        folder.starts_with(std::string(BackupStagingPrefix) + '-');
    if (!isOurs) return;
    std::error_code ignored;
    std::filesystem::remove(copy, ignored);
    // Only when nothing else is in it.
    std::filesystem::remove(copy.parent_path(), ignored);
}

int FtpPort() {
    const char* port = std::getenv("ZORVAN_FTP_PORT");
    return port && *port ? platform::StrToInt(port) : 21;
}

}  // namespace zorvan
