#include "catalogue/backup_database.hpp"

#include <algorithm>
#include <cerrno>

#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/archive/archive.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "platform/system/os_error.hpp"
#include "platform/system/temporary_folder.hpp"
#include "platform/ui/events.hpp"
#include "suite/games_database_check.hpp"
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

/// Raises, in Czech, unless the name of the backup in `folder` is free or a file: one whose place a backup may take.
void CheckBackupName(const std::filesystem::path& backup) {
    std::error_code missing;
    const std::filesystem::file_status status = std::filesystem::symlink_status(backup, missing);
    if (missing || status.type() == std::filesystem::file_type::regular) return;
    throw platform::EException(platform::Format(
        "Zálohu nelze uložit: ve složce \"%s\" je pod jménem \"%s\" odkaz nebo jiný než obyčejný soubor, a ten záloha "
        "nenahradí. Odstraňte ho, nebo vyberte jinou složku.",
        backup.parent_path(), BackupName));
}

/// Marks the connected database, as a commit cut short does, so that its next open offers the repair.
void MarkForRepair(kes::TKESDatabase& database) {
    auto& session = dynamic_cast<kes::TKESLocalSession&>(*database.Handle());
    session.DiskDatabaseData()->PageManager().MarkRepairNeeded(session.SessionID());
}

/// Raises, in Czech, with the reason and the way out, unless Restore would take `copy`, a copy of the database.
void CheckRestorable(const std::filesystem::path& copy, kes::TKESDatabase& database) {
    try {
        CheckGamesDatabase(copy, [] { platform::ProcessPainting(); }, {.EngineRuns = true});
    } catch (const platform::EOSError&) {
        // The copy could not be read, which says nothing of the database.
        throw;
    } catch (const platform::EException& error) {
        database.Open();
        MarkForRepair(database);
        throw platform::EException(platform::Format(
            "Záloha nebyla uložena: databáze je poškozená a ze zálohy by ji nešlo obnovit.\n\n%s\n\nNejprve databázi "
            "opravte: zavřete katalog, spusťte ho znovu a na otázku, zda databázi opravit, odpovězte Ano.",
            error.what()));
    }
}

}  // namespace

void BackUpDatabase(kes::TKESDatabase& database, const std::filesystem::path& folder, const TBackupProgress& progress) {
    TDatabaseSettings settings = LoadDatabaseSettings().value_or(TDatabaseSettings());
    if (settings.DatabasePath.empty()) throw platform::EException("Umístění databáze není známo.");
    CheckBackupName(folder / BackupName);
    RemoveStagedBackupCopy(settings);
    platform::RemoveAbandonedReplacements(folder / BackupName, platform::TReplaced::Name);
    const platform::TTemporaryFolder staging(BackupStagingPrefix);
    settings.BackupPath = staging / GamesDatabaseName;
    SaveDatabaseSettings(settings);

    database.Close();
    {
        const platform::TScopeFail reconnect([&database] { database.Open(); });
        CopyFileWithProgress(settings.DatabasePath, settings.BackupPath, progress);
        CheckRestorable(settings.BackupPath, database);
        platform::SaveSevenZipArchive(folder / BackupName, GamesDatabaseName, settings.BackupPath, CompressionLevel,
                                      {.Password = database.Password, .OnProgress = progress.OnArchive});
    }
    database.Open();
    // Where the restore looks first.
    settings.LastBackup = std::filesystem::absolute(folder / BackupName);
    SaveDatabaseSettings(settings);
}

}  // namespace zorvan
