#include "engine/components/database.hpp"
#include "engine/components/maintenance/database_rebuild.hpp"
#include "engine/components/maintenance/private_connection.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"

// The operations of a database component on its file as a whole.

namespace kes {
namespace {

namespace fs = std::filesystem;
using platform::FileSystem;
using platform::TFileAccess;
using platform::TFileShare;
using platform::TFileStream;

TKESFileSettings SettingsOf(const TKESDatabase& database) {
    return {database.Password, database.CryptoAlgorithm, database.PageSize, database.PageCountInExtent,
            database.MaxConnections};
}

TKESLongOperation OperationOf(TKESDatabase& database, const TKESRebuildEvent& before,
                              const TKESProgressEvent& onProgress, const TKESRebuildEvent& after,
                              std::string waitText) {
    return {SentBy(database, before), SentBy(database, onProgress), SentBy(database, after), std::move(waitText),
            database.SilentMode};
}

void Compact(TKESDatabase& database, std::optional<fs::path> newFileName) {
    const TKESLongOperation operation = OperationOf(database, database.BeforeCompact, database.OnCompactProgress,
                                                    database.AfterCompact, "Compacting Database...");
    std::string log;
    if (!RebuildDatabase(database, {std::move(newFileName), SettingsOf(database)}, operation, log)) {
        throw EKESException(30456, "Operation %s failed: %s", "CompactDatabase", log);
    }
}

bool Repair(TKESDatabase& database, std::optional<fs::path> newFileName, std::string& log) {
    TKESLongOperation operation = OperationOf(database, database.BeforeRepair, database.OnRepairProgress,
                                              database.AfterRepair, "Repairing Database...");
    operation.ShowAtOnce = true;
    return RebuildDatabase(database, {std::move(newFileName), SettingsOf(database), true, true}, operation, log);
}

}  // namespace

void TKESDatabase::OpenAndClose() {
    CheckReadyForFileOperation();
    // That the file is in use just now must not make the component read-only for good.
    const platform::TScopedValue keepReadOnly(ReadOnly, ReadOnly);
    Open();
    Close();
}

void TKESDatabase::CompactDatabase() {
    OpenAndClose();
    Compact(*this, std::nullopt);
}

void TKESDatabase::CompactDatabase(const fs::path& newDatabaseFileName) {
    OpenAndClose();
    Compact(*this, newDatabaseFileName);
}

std::string TKESDatabase::RepairDatabase() {
    const platform::TScopedValue repairing(FNoRequestAutoRepair, true);
    OpenAndClose();
    std::string log;
    // The file still needs the repair, and the caller must not take it for repaired.
    if (!Repair(*this, std::nullopt, log)) {
        throw EKESException(30456, "Operation %s failed: %s", "RepairDatabase", log.empty() ? "Unknown error" : log);
    }
    return log;
}

bool TKESDatabase::RepairDatabase(const fs::path& newDatabaseFileName, std::string& log) {
    const platform::TScopedValue repairing(FNoRequestAutoRepair, true);
    OpenAndClose();
    return Repair(*this, newDatabaseFileName, log);
}

std::string TKESDatabase::ChangePassword(const std::string& newPassword, TKESCryptoAlgorithm newCryptoAlgorithm) {
    CheckReadyForFileOperation();
    TKESFileSettings settings = SettingsOf(*this);
    settings.Password = newPassword;
    settings.CryptoAlgorithm = newCryptoAlgorithm;
    std::string log;
    RebuildDatabase(*this, {.Settings = std::move(settings)},
                    OperationOf(*this, BeforeChangePassword, OnChangePasswordProgress, AfterChangePassword,
                                "Changing Database Password..."),
                    log);
    return log;
}

bool TKESDatabase::ChangeDatabaseSettings(std::string& log, const TKESFileSettings& newSettings, bool ignoreErrors) {
    OpenAndClose();
    if (newSettings.MaxConnections <= 0) throw EKESException(20274, "MaxConnections value must be positive ( >= 0)");
    return RebuildDatabase(*this, {.Settings = newSettings, .IgnoreErrors = ignoreErrors},
                           OperationOf(*this, BeforeChangeDatabaseSettings, OnChangeDatabaseSettingsProgress,
                                       AfterChangeDatabaseSettings, "Changing Database Settings..."),
                           log);
}

void TKESDatabase::TruncateDatabase() {
    OpenAndClose();
    TKESPrivateConnection connection(FDatabaseFileName);
    connection.OpenForWritingAs(*this);
    connection.Truncate();
    connection.Close();
}

void TKESDatabase::MakeExecutableDatabase(const fs::path& exeStubFileName, const fs::path& exeDbFileName) {
    CheckReadyForFileOperation();
    CheckDifferentFiles(FDatabaseFileName, exeDbFileName);
    CheckDifferentFiles(exeStubFileName, exeDbFileName);
    TFileStream database(FileSystem().Open(FDatabaseFileName, TFileAccess::ReadOnly, TFileShare::DenyWrite));
    TFileStream stub(FileSystem().Open(exeStubFileName, TFileAccess::ReadOnly, TFileShare::DenyNone));
    // An earlier file of that name may be somebody's open database.
    const auto earlier = platform::FileExists(exeDbFileName)
                             ? FileSystem().Open(exeDbFileName, TFileAccess::ReadOnly, TFileShare::Exclusive)
                             : nullptr;

    platform::TFileReplacement replacement(exeDbFileName);
    {
        TFileStream file(FileSystem().Create(replacement.Path()));
        file.CopyFrom(stub);
        file.CopyFrom(database);
    }
    replacement.Commit();
    // Some file systems have no such permission, and the file is complete without it.
    std::error_code ignored;
    fs::permissions(exeDbFileName, fs::perms::owner_exec, fs::perm_options::add, ignored);
}

}  // namespace kes
