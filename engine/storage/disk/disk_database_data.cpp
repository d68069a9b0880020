#include "engine/storage/disk/disk_database_data.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/schema/restructure_names.hpp"
#include "engine/storage/disk/tables/disk_table_data.hpp"
#include "engine/storage/disk/tables/table_list_rebuild.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

namespace fs = std::filesystem;

/// The size of a table's locks file must fit its 32-bit field.
constexpr int MaxSessionCountLimit = std::numeric_limits<std::int32_t>::max() / TKESTableLocksFile::BytesPerSession;

bool HasWriteBit(const fs::path& fileName) {
    std::error_code ignored;
    constexpr auto writeBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (fs::status(fileName, ignored).permissions() & writeBits) != fs::perms::none;
}

/// A single user can write only when nobody else has the file open.
bool CanBeOpenedForWriting(const fs::path& fileName, bool multiUser) {
    try {
        platform::FileSystem().Open(fileName, platform::TFileAccess::ReadWrite,
                                    multiUser ? platform::TFileShare::DenyNone : platform::TFileShare::Exclusive);
        return true;
    } catch (const platform::EOSError&) {
        return false;
    }
}

TKESSessionSettings FallBackToReadOnly(TKESSessionSettings settings) {
    if (!settings.ReadOnly && !CanBeOpenedForWriting(settings.DatabaseFileName, settings.MultiUser)) {
        settings.ReadOnly = true;
        // Nobody changes a file that is marked read-only, so there is nobody to keep in step with.
        if (!HasWriteBit(settings.DatabaseFileName)) settings.MultiUser = false;
    }
    return settings;
}

}  // namespace

void TKESDiskDatabaseData::CreateDatabase(const TKESSessionSettings& settings) {
    if (settings.MaxSessionCount < 1 || settings.MaxSessionCount > MaxSessionCountLimit) RaiseInvalidFormat();
    TKESDiskPageManager pageManager = TKESDiskPageManager::CreateAndOpenDatabase(settings);
    TKESSystemDirectory::CreateDirectory(pageManager, settings.MaxSessionCount);
    pageManager.ApplyChanges(SystemSessionID);
}

TKESDiskDatabaseData::TKESDiskDatabaseData(TKESSessionSettings settings)
    : TKESDatabaseData(TKESDatabaseKind::Disk),
      FSettings(FallBackToReadOnly(std::move(settings))),
      FPageManager(TKESDiskPageManager::OpenDatabase(FSettings)),
      FSystemDir(TKESSystemDirectory::LoadDirectory(FPageManager)),
      FActiveSessionsFile(FPageManager.PageFile(), FSystemDir.ActiveSessionsPageNo),
      FTableListFile(FPageManager, FSystemDir.TablesListPageNo) {
    TKESPageFile& file = FPageManager.PageFile();
    FIsSoleUser = !FPageManager.MultiUser();
    if (!FSettings.MultiUser && !FActiveSessionsFile.SingleUserConnect()) {
        FIsSoleUser = false;
        FSettings.ReadOnly = true;
        file.DatabaseFile().RefuseWrites();
    }
    if (Encrypted()) FSettings.Password.CryptoAlgorithm = TKESCryptoAlgorithm{file.CryptoHeader().CryptoAlgorithm};
    FSettings.PageSize = file.PageSize();
    FSettings.PageCountInExtent = file.DBHeader().PageCountInExtent;
    FSettings.MaxSessionCount = FActiveSessionsFile.MaxSessionCount();

    // A table list that does not read, as a write cut short can leave it, is the repair's to mend: the file is taken as
    // one that needs it, so that the open offers it.
    const TKESByteLock listLock = LockTables();
    try {
        FTableListFile.Load();
    } catch (const EKESException& error) {
        if (IsOutOfMemory(error)) throw;
        if (!FPageManager.RepairNeeded()) FPageManager.MarkLeftUnfinished();
    }
}

TKESDiskDatabaseData::~TKESDiskDatabaseData() {
    FTableDataList.clear();
}

TKESConnection TKESDiskDatabaseData::ConnectSession(const TKESBaseSession& session) {
    const bool isFirst = SessionCount() == 0;
    if (!isFirst && session.Settings().MultiUser != FSettings.MultiUser) {
        throw EKESException(20235, "Cannot open database in multi-user and signle-user mode at the same time");
    }
    const TSessionID sessionID = FPageManager.MultiUser() ? FActiveSessionsFile.MultiUserConnect() : 0;
    TKESDatabaseData::ConnectSession(session);
    TKESConnection connection{.SessionID = sessionID, .RepairNeeded = isFirst && FPageManager.RepairNeeded()};
    if (!isFirst || FPageManager.RepairNeeded()) return connection;
    // The list comes first: a restructure that begins after it is read cannot be taken for one whose writer is gone.
    const std::vector<TKESTableListItem> tables = LoadTableList();
    const auto holds = [&](TKESSetAside setAside) {
        return std::ranges::any_of(tables, [&](const TKESTableListItem& item) { return item.SetAside == setAside; });
    };
    const bool unfinished = holds(TKESSetAside::Unfinished);
    if ((!unfinished && !holds(TKESSetAside::Replaced)) || !HasFileToItself()) return connection;
    if (unfinished) {
        FPageManager.MarkLeftUnfinished();
        connection.RepairNeeded = true;
    } else if (!FSettings.ReadOnly) {
        for (const TKESTableListItem& item : tables) {
            if (item.SetAside == TKESSetAside::Replaced) connection.TablesToDrop.push_back(item.TableName);
        }
    }
    return connection;
}

bool TKESDiskDatabaseData::HasFileToItself() {
    return FPageManager.MultiUser() ? GetDBFileConnectionsCount() == 1 : FIsSoleUser;
}

std::vector<TKESTableListItem> TKESDiskDatabaseData::LoadTableList() {
    const TKESByteLock listLock = LockTables();
    return FTableListFile.Load();
}

void TKESDiskDatabaseData::DisconnectSession(const TKESBaseSession& session) {
    const TSessionID sessionID = session.SessionID();
    TKESDatabaseData::DisconnectSession(session);
    // Without slots all sessions are one, and its changes stay for as long as any of them does.
    if (!FPageManager.MultiUser() && SessionCount() > 0) return;

    const auto leaveSlot = [&] {
        FPageManager.ForgetSession(sessionID);
        FTableLockManager.ClearAllLocks(sessionID);
        if (FPageManager.MultiUser()) FActiveSessionsFile.MultiUserDisconnect(sessionID);
    };
    {
        const platform::TScopeFail leaveAnyway(leaveSlot);
        CancelChanges(sessionID);
    }
    leaveSlot();
}

std::string TKESDiskDatabaseData::RebuildTableList() {
    const TKESByteLock listLock = LockTables();
    return kes::RebuildTableList(FPageManager, FTableListFile, FSystemDir.TablesListPageNo);
}

std::vector<std::string> TKESDiskDatabaseData::GetTablesList() {
    std::vector<std::string> names;
    for (TKESTableListItem& item : LoadTableList()) names.push_back(std::move(item.TableName));
    return names;
}

TKESSetAsideNote TKESDiskDatabaseData::SetAside(std::string_view tableName) {
    const std::vector<TKESTableListItem> tables = LoadTableList();
    const auto named = [&](std::string_view name) {
        return
            [name](const TKESTableListItem& item) { return TKESTableListFile::IsSameTableName(item.TableName, name); };
    };
    const auto item = std::ranges::find_if(tables, named(tableName));
    if (item == tables.end()) return {};
    const auto newTable = std::ranges::find(tables, item->NewTableID, &TKESTableListItem::TableID);
    return {item->SetAside, newTable == tables.end() ? std::string() : newTable->TableName};
}

void TKESDiskDatabaseData::MarkReplaced(TSessionID sessionID, std::string_view oldTableName,
                                        std::string_view tableName) {
    FPageManager.CheckChanges(sessionID);
    FPageManager.CheckOthersCommits();
    const TKESByteLock listLock = LockTables();
    const platform::TScopeFail cancel([&] { CancelChanges(SystemSessionID); });
    FTableListFile.MarkReplaced(oldTableName, tableName);
    FPageManager.ApplyChanges(SystemSessionID);
    // The restructure has finished with its new table. A hold that cannot be given up goes with the session.
    platform::Quietly(
        [&] { FTableLockManager.UnlockTable(sessionID, ltX, FTableListFile.OpenTable(tableName).LocksFilePageNo); });
}

bool TKESDiskDatabaseData::TableExists(std::string_view tableName) {
    const TKESByteLock listLock = LockTables();
    return FTableListFile.TableExists(tableName);
}

void TKESDiskDatabaseData::Commit(TSessionID sessionID, bool doFlushBuffers) {
    FPageManager.CheckChanges(sessionID);
    if (!FTableLockManager.AddRWLocksBeforeCommit(sessionID)) {
        throw EKESException(20233, "Cannot commit changes. Locks of modified tables failed");
    }
    FPageManager.ApplyChanges(sessionID);
    // The commit is on disk, and giving its locks back raises nothing that could pass for a failed commit.
    FTableLockManager.ClearTransactionLocks(sessionID);
    if (!doFlushBuffers) return;
    // Taking the commit back would need writes whose fate is just as unknown, and others may have read it already.
    try {
        FlushBuffers();
    } catch (const EKESException& error) {
        throw EKESException(CommittedButNotFlushed, "Changes were saved, but may not have reached the disk: %s",
                            error.what());
    }
}

void TKESDiskDatabaseData::Rollback(TSessionID sessionID) {
    FTableLockManager.ClearTransactionLocks(sessionID);
    CancelChanges(sessionID);
}

void TKESDiskDatabaseData::CancelChanges(TSessionID sessionID) {
    for (const auto& table : FTableDataList) static_cast<TKESDiskTableData&>(*table).ForgetMostUpdated();
    FPageManager.CancelChanges(sessionID);
}

std::unique_ptr<TKESTableData> TKESDiskDatabaseData::CreateTableData(const std::string& tableName) {
    return std::make_unique<TKESDiskTableData>(*this, tableName);
}

bool TKESDiskDatabaseData::IsSameTableName(std::string_view name1, std::string_view name2) const {
    return TKESTableListFile::IsSameTableName(name1, name2);
}

}  // namespace kes
