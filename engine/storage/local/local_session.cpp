#include "engine/storage/local/local_session.hpp"

#include <memory>

#include "engine/foundation/exception.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/memory/memory_database_data.hpp"
#include "engine/storage/table/database_data_list.hpp"
#include "engine/storage/table/table_access.hpp"
#include "engine/storage/temporary/temporary_database_data.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file.hpp"

namespace kes {

namespace {

TKESDatabaseKind KindOf(const TKESSessionSettings& settings) {
    if (settings.DatabaseName == MemoryDatabaseName) return TKESDatabaseKind::Memory;
    return settings.DatabaseName == TemporaryDatabaseName ? TKESDatabaseKind::Temporary : TKESDatabaseKind::Disk;
}

TKESDiskDatabaseData* AsDisk(TKESDatabaseData* databaseData) {
    return dynamic_cast<TKESDiskDatabaseData*>(databaseData);
}

TKESDatabaseData* FindDatabaseData(const TKESSessionSettings& settings) {
    const TKESDatabaseKind kind = KindOf(settings);
    if (kind != TKESDatabaseKind::Disk) {
        return DatabaseDataList().Find([kind](const TKESDatabaseData& open) { return open.Kind() == kind; });
    }
    const auto file = platform::IdentityOf(settings.DatabaseFileName);
    return DatabaseDataList().Find([&](TKESDatabaseData& open) {
        const TKESDiskDatabaseData* disk = AsDisk(&open);
        return disk && platform::SameText(disk->Settings().SessionName, settings.SessionName) &&
               disk->FileIdentity() == file;
    });
}

TKESDatabaseData& FindOrCreateDatabaseData(const TKESSessionSettings& settings) {
    if (TKESDatabaseData* open = FindDatabaseData(settings)) return *open;
    switch (KindOf(settings)) {
        case TKESDatabaseKind::Memory: return DatabaseDataList().Add(std::make_unique<TKESMemoryDatabaseData>());
        case TKESDatabaseKind::Temporary: return DatabaseDataList().Add(std::make_unique<TKESTemporaryDatabaseData>());
        default: return DatabaseDataList().Add(std::make_unique<TKESDiskDatabaseData>(settings));
    }
}

/// The other two databases keep their tables while nobody is connected.
void FreeIfNoSessionsConnected(const TKESDatabaseData& databaseData) {
    if (databaseData.Kind() == TKESDatabaseKind::Disk && databaseData.SessionCount() == 0) {
        DatabaseDataList().Remove(databaseData);
    }
}

void TakeFileSettings(TKESSessionSettings& settings, const TKESSessionSettings& file) {
    settings.ReadOnly = file.ReadOnly;
    settings.MultiUser = file.MultiUser;
    settings.Password = file.Password;
    settings.PageSize = file.PageSize;
    settings.PageCountInExtent = file.PageCountInExtent;
    settings.MaxSessionCount = file.MaxSessionCount;
}

}  // namespace

TKESLocalSession::~TKESLocalSession() {
    try {
        SetConnected(false);
    } catch (const std::exception&) {
        // The session is disconnected all the same, and nobody is left to tell.
    }
}

void TKESLocalSession::SetConnected(bool connected) {
    if (connected == Connected()) return;
    const auto listLock = DatabaseDataList().Lock();
    if (connected) {
        Connect();
    } else {
        Disconnect();
    }
}

bool TKESLocalSession::SuppressDBHeaderErrors() const {
    const TKESDiskDatabaseData* disk = DiskDatabaseData();
    return disk && disk->SuppressDBHeaderErrors();
}

void TKESLocalSession::SetSuppressDBHeaderErrors(bool suppress) {
    if (TKESDiskDatabaseData* disk = DiskDatabaseData()) disk->SetSuppressDBHeaderErrors(suppress);
}

void TKESLocalSession::CreateDatabase() {
    const auto listLock = DatabaseDataList().Lock();
    if (KindOf(FSettings) != TKESDatabaseKind::Disk || FindDatabaseData(FSettings)) {
        throw EKESException(20092, "Cannot create database. Database is already open");
    }
    TKESDiskDatabaseData::CreateDatabase(FSettings);
}

std::vector<std::string> TKESLocalSession::GetTablesList() {
    const auto lock = DatabaseData().Lock();
    CheckSound();
    return LDatabaseData->GetTablesList();
}

bool TKESLocalSession::TableExists(std::string_view tableName) {
    const auto lock = DatabaseData().Lock();
    CheckSound();
    return LDatabaseData->TableExists(tableName);
}

TKESSetAsideNote TKESLocalSession::SetAside(std::string_view tableName) {
    const auto lock = DatabaseData().Lock();
    CheckSound();
    TKESDiskDatabaseData* disk = DiskDatabaseData();
    return disk ? RaisingOutOfMemory([&] { return disk->SetAside(tableName); }) : TKESSetAsideNote{};
}

void TKESLocalSession::MarkReplaced(std::string_view oldTableName, std::string_view tableName) {
    const auto lock = DatabaseData().Lock();
    CheckSound();
    if (TKESDiskDatabaseData* disk = DiskDatabaseData()) {
        RaisingOutOfMemory([&] { disk->MarkReplaced(FSessionID, oldTableName, tableName); });
    }
}

void TKESLocalSession::CheckSound() const {
    if (const TKESDiskDatabaseData* disk = DiskDatabaseData()) disk->PageManager().CheckSound(FSessionID);
}

void TKESLocalSession::StartTransaction() {
    FInTransaction = true;
}

void TKESLocalSession::Commit(bool doFlushBuffers) {
    CheckInTransaction();
    const auto lock = DatabaseData().Lock();
    try {
        RaisingOutOfMemory([&] { LDatabaseData->Commit(FSessionID, doFlushBuffers); });
    } catch (const EKESException& error) {
        if (error.NativeError() == TKESDatabaseData::CommittedButNotFlushed) FInTransaction = false;
        throw;
    }
    FInTransaction = false;
}

void TKESLocalSession::MarkRepairNeeded() noexcept {
    TKESDiskDatabaseData* disk = DiskDatabaseData();
    if (!disk) return;
    platform::Quietly([&] {
        const auto lock = disk->Lock();
        disk->PageManager().MarkRepairNeeded(FSessionID);
    });
}

void TKESLocalSession::Rollback() {
    CheckInTransaction();
    const auto lock = DatabaseData().Lock();
    RaisingOutOfMemory([&] { LDatabaseData->Rollback(FSessionID); });
    FInTransaction = false;
}

void TKESLocalSession::FlushBuffers() {
    const auto lock = DatabaseData().Lock();
    LDatabaseData->FlushBuffers();
}

TKESDatabaseData& TKESLocalSession::DatabaseData() const {
    if (!LDatabaseData) throw platform::EException("Database is not connected");
    return *LDatabaseData;
}

TKESDiskDatabaseData* TKESLocalSession::DiskDatabaseData() const {
    return AsDisk(LDatabaseData);
}

void TKESLocalSession::TruncateDatabase() {
    TKESDiskDatabaseData* disk = DiskDatabaseData();
    if (!disk) return;
    const auto lock = disk->Lock();
    RaisingOutOfMemory([disk] { disk->TruncateDatabase(); });
}

void TKESLocalSession::RebuildSpaceMaps() {
    TKESDiskDatabaseData* disk = DiskDatabaseData();
    if (!disk) return;
    const auto lock = disk->Lock();
    disk->RebuildSpaceMaps();
}

std::string TKESLocalSession::RebuildTableList() {
    TKESDiskDatabaseData* disk = DiskDatabaseData();
    if (!disk) return {};
    const auto lock = disk->Lock();
    return disk->RebuildTableList();
}

int TKESLocalSession::GetDBFileConnectionsCount() {
    TKESDiskDatabaseData* disk = DiskDatabaseData();
    if (!disk) return 0;
    const auto lock = disk->Lock();
    return disk->GetDBFileConnectionsCount();
}

double TKESLocalSession::FormatVersion() const {
    const TKESDiskDatabaseData* disk = DiskDatabaseData();
    return disk ? disk->FormatVersion() : 0;
}

void TKESLocalSession::Connect() {
    TKESDatabaseData& databaseData = FindOrCreateDatabaseData(FSettings);
    const platform::TScopeFail release([&] { FreeIfNoSessionsConnected(databaseData); });
    const auto lock = databaseData.Lock();

    const TKESDiskDatabaseData* disk = AsDisk(&databaseData);
    if (disk && disk->Encrypted() && disk->Settings().Password.Password != FSettings.Password.Password) {
        throw EKESException(20298, "Database password is invalid.");
    }
    const TKESConnection connection = databaseData.ConnectSession(*this);
    LDatabaseData = &databaseData;
    FSessionID = connection.SessionID;
    FRepairNeeded = connection.RepairNeeded;
    if (disk) {
        TakeFileSettings(FSettings, disk->Settings());
    } else {
        FSettings.ReadOnly = false;
    }
    DropTables(connection.TablesToDrop);
}

void TKESLocalSession::DropTables(const std::vector<std::string>& tableNames) {
    for (const std::string& name : tableNames) {
        platform::Quietly([&] { TKESLocalCursor(*this, name).DeleteTable(); });
    }
}

void TKESLocalSession::Disconnect() {
    TKESDatabaseData& databaseData = *LDatabaseData;
    const platform::TScopeExit release([&] {
        LDatabaseData = nullptr;
        FSessionID = InvalidSessionID;
        FInTransaction = false;
        FreeIfNoSessionsConnected(databaseData);
    });
    const auto lock = databaseData.Lock();
    const auto endTransaction = [this] {
        if (FInTransaction) Rollback();
    };
    RunAndRelease(endTransaction, [&] { databaseData.DisconnectSession(*this); });
}

void TKESLocalSession::CheckInTransaction() const {
    if (!FInTransaction) throw EKESException(20229, "Database is not within a transaction. Cannot perform operation");
}

}  // namespace kes
