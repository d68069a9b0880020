#include "catalogue/backup_database.hpp"

#include <algorithm>
#include <cerrno>

#include "platform/archive/archive.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/os_error.hpp"
#include "platform/system/temporary_folder.hpp"
#include "suite/product_folder.hpp"
#include "suite/settings.hpp"

namespace zorvan {
namespace {

constexpr const char* BackupName = "Zorvan_backup.unc";
constexpr int CompressionLevel = 5;

/// Keeps writers out for as long as the result lives.
std::unique_ptr<platform::TFile> OpenWithoutWriters(const std::filesystem::path& database) {
    try {
        return platform::FileSystem().Open(database, platform::TFileAccess::ReadOnly, platform::TFileShare::DenyWrite);
    } catch (const platform::EOSError& error) {
        if (error.ErrorCode() != EBUSY) throw;
        throw platform::EException(platform::Format("Databáze \"%s\" je otevřena v jiném programu.", database));
    }
}

/// Nobody can write to `source` meanwhile.
void CopyFileWithProgress(const std::filesystem::path& source, const std::filesystem::path& target,
                          const TBackupProgress& progress) {
    constexpr std::int64_t StepSize = 1 << 20;
    platform::TFileStream from(OpenWithoutWriters(source));
    platform::TFileStream to(platform::FileSystem().Create(target));
    for (const std::int64_t size = from.Size(); to.Position() < size;) {
        to.CopyFrom(from, std::min(StepSize, size - to.Position()));
        progress.OnCopy(to.Position(), size);
    }
}

}  // namespace

void BackUpDatabase(kes::TKESDatabase& database, const std::filesystem::path& folder, const TBackupProgress& progress) {
    TDatabaseSettings settings = LoadDatabaseSettings().value_or(TDatabaseSettings());
    if (settings.DatabasePath.empty()) throw platform::EException("Umístění databáze není známo.");
    RemoveStagedBackupCopy(settings);
    platform::RemoveAbandonedReplacements(folder / BackupName);
    const platform::TTemporaryFolder staging(BackupStagingPrefix);
    settings.BackupPath = staging / GamesDatabaseName;
    SaveDatabaseSettings(settings);

    database.Close();
    {
        const platform::TScopeFail reconnect([&database] { database.Open(); });
        CopyFileWithProgress(settings.DatabasePath, settings.BackupPath, progress);
        platform::SaveSevenZipArchive(folder / BackupName, GamesDatabaseName, settings.BackupPath, CompressionLevel,
                                      {.Password = database.Password, .OnProgress = progress.OnArchive});
    }
    database.Open();
    // Where the restore looks first.
    settings.LastBackup = std::filesystem::absolute(folder / BackupName);
    SaveDatabaseSettings(settings);
}

}  // namespace zorvan
