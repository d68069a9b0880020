#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/disk/file/disk_page_manager.hpp"
#include "engine/storage/disk/locks/table_lock_manager.hpp"
#include "engine/storage/disk/system/active_sessions_file.hpp"
#include "engine/storage/disk/system/system_directory.hpp"
#include "engine/storage/disk/system/table_list_file.hpp"
#include "engine/storage/table/database_data.hpp"

namespace kes {

/// An open database file. It is open for as long as the object lives, in the mode that its first session asked for.
class TKESDiskDatabaseData final : public TKESDatabaseData {
public:
    /// Makes a file without tables, in the place of any file of that name that is not in use. Sizes that the format
    /// cannot hold raise 20237 before anything is touched.
    static void CreateDatabase(const TKESSessionSettings& settings);

    /// Opens the file; read-only when it cannot be written or, in single-user mode, when somebody else is using it.
    /// Raises 30364 when it cannot be opened, 10470 or 20237 when it is no database, and 30445 for a wrong password.
    explicit TKESDiskDatabaseData(TKESSessionSettings settings);
    ~TKESDiskDatabaseData() override;

    /// With ReadOnly, MultiUser, the cipher and the three sizes as the open file has them.
    const TKESSessionSettings& Settings() const { return FSettings; }
    platform::TFileIdentity FileIdentity() const { return FPageManager.PageFile().DatabaseFile().Identity(); }
    bool Encrypted() const { return FPageManager.PageFile().DBHeader().Encrypted; }
    double FormatVersion() const { return FPageManager.PageFile().DBHeader().Version; }

    /// For a repair or another rebuild: a BLOB value that is not NULL and cannot be read whole raises, where it would
    /// otherwise read as empty; and a file that needs repair takes changes.
    bool SuppressDBHeaderErrors() const { return FSuppressDBHeaderErrors; }
    void SetSuppressDBHeaderErrors(bool suppress) {
        FSuppressDBHeaderErrors = suppress;
        FPageManager.SetRepairing(suppress);
    }

    /// Raises 20235 when a later session is not of the first one's mode, and 20094 when no slot is free. The first
    /// session of a file that it has to itself finds the file marked as if a commit had broken off when a restructure
    /// left it unfinished, and is given the old tables that finished ones could not drop.
    TKESConnection ConnectSession(const TKESBaseSession& session) override;
    /// Whatever the session still has, changes or locks, goes before its slot is free for another.
    void DisconnectSession(const TKESBaseSession& session) override;
    /// The session slots that are taken, by any process. A single-user connection takes them all.
    int GetDBFileConnectionsCount() { return FActiveSessionsFile.GetDBFileConnectionsCount(); }

    std::vector<std::string> GetTablesList() override;
    bool TableExists(std::string_view tableName) override;
    TKESSetAsideNote SetAside(std::string_view tableName);
    /// Raises 20302 as a change does, and 30397 for an unknown name.
    void MarkReplaced(TSessionID sessionID, std::string_view oldTableName, std::string_view tableName);
    TObjectID GetNewObjectId() override { return FPageManager.PageFile().GetNextObjectID(); }

    /// Raises 20233, with nothing written, when a changed table stays locked by a reader. After any failure the
    /// transaction is still open, with its locks, to be committed again or rolled back.
    void Commit(TSessionID sessionID, bool doFlushBuffers) override;
    void Rollback(TSessionID sessionID) override;
    void FlushBuffers() override { FPageManager.PageFile().DatabaseFile().FlushFileBuffers(); }
    /// Cuts the unused pages off the end of the file.
    void TruncateDatabase() { FPageManager.TruncateDatabase(); }
    /// For a repair: the free-space maps as the pages themselves have it.
    void RebuildSpaceMaps() { FPageManager.RebuildSpaceMaps(); }
    /// For a repair: the table list as its pages and the tables' files have it, where it does not read or has lost a
    /// table (TKESFoundTables). Answers what it has done, for the log.
    std::string RebuildTableList();

    // For the tables.

    TKESDiskPageManager& PageManager() { return FPageManager; }
    const TKESDiskPageManager& PageManager() const { return FPageManager; }
    TKESDatabaseTableLockManager& TableLockManager() { return FTableLockManager; }
    /// To be used under LockTables only.
    TKESTableListFile& TableListFile() { return FTableListFile; }
    TKESByteLock LockTables() { return FPageManager.PageFile().LockTables(); }
    /// Drops the session's changes to all tables.
    void CancelChanges(TSessionID sessionID);

protected:
    std::unique_ptr<TKESTableData> CreateTableData(const std::string& tableName) override;
    bool IsSameTableName(std::string_view name1, std::string_view name2) const override;

private:
    /// No other session, of any process, has the file open.
    bool HasFileToItself();
    std::vector<TKESTableListItem> LoadTableList();

    TKESSessionSettings FSettings;
    TKESDiskPageManager FPageManager;
    TKESSystemDirectory FSystemDir;
    TKESActiveSessionsFile FActiveSessionsFile;
    TKESTableListFile FTableListFile;
    TKESDatabaseTableLockManager FTableLockManager;
    bool FSuppressDBHeaderErrors = false;
    /// No other process can have the file open.
    bool FIsSoleUser = false;
};

}  // namespace kes
