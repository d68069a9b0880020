#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zorvan {

/// zorvan.ini, which the installation writes.
std::filesystem::path PasswordFile();

/// The password of the databases and the backup: [Database] Password in PasswordFile(). It may be empty. Raises when
/// the setting is missing.
std::string DatabasePassword();

/// What gmdbs.dat says about the games database.
struct TDatabaseSettings {
    std::filesystem::path DatabasePath;
    std::string DatabaseName;
    /// Where the last backup staged its copy.
    std::filesystem::path BackupPath;
    /// The archive that the last complete backup wrote; empty before the first.
    std::filesystem::path LastBackup;
};

/// A backup stages its copy in a folder of the system's temporary folder whose name has this prefix.
inline constexpr const char* BackupStagingPrefix = "zorvan-backup";

/// Removes the copy that a killed backup left where `settings` say, and its folder, but nothing that a backup does not
/// make there.
void RemoveStagedBackupCopy(const TDatabaseSettings& settings);

std::filesystem::path DatabaseSettingsFile();
/// Nothing when there is no gmdbs.dat; a key that is missing from it is empty.
std::optional<TDatabaseSettings> LoadDatabaseSettings();
void SaveDatabaseSettings(const TDatabaseSettings& settings);

/// The port of every FTP server: 21, unless $ZORVAN_FTP_PORT names another.
int FtpPort();

}  // namespace zorvan
