#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/disk/tables/disk_blob_manager.hpp"
#include "engine/storage/disk/tables/disk_record_manager.hpp"
#include "engine/storage/disk/tables/table_files.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {

/// A table of a database file.
///
/// Each cursor holds ltIS, or ltX when it is exclusive, so the definitions cannot change under it. The counters can:
/// they are checked against the file whenever a session gains a lock that keeps writers out. The managers outlast the
/// last cursor, and the next one takes them over when the stored definitions are still the same.
class TKESDiskTableData final : public TKESTableData {
public:
    TKESDiskTableData(TKESDiskDatabaseData& databaseData, std::string tableName)
        : TKESTableData(databaseData, std::move(tableName)), LDatabase(databaseData) {}

    TKESDiskPageManager& PageManager() override { return LDatabase.PageManager(); }
    std::unique_ptr<TKESPageManager> CreateTemporaryPageManager() override;

    /// These need a loaded table, and the last also one with BLOB fields.
    TKESTableFiles& Files() { return *FFiles; }
    TKESDiskRecordManager& DiskRecordManager() const { return static_cast<TKESDiskRecordManager&>(*FRecordManager); }
    TKESDiskBlobManager& DiskBlobManager() const { return static_cast<TKESDiskBlobManager&>(*FBLOBManager); }

    /// Raises 30395 when the name is taken. A failure leaves nothing of the table in the file.
    void CreateTable(const TKESCursor& cursor, TKESTableDefs defs) override;
    /// Raises 30396 for an unknown table, and 20209 when another session has it exclusively. An exclusive cursor gets
    /// 20242 when other cursors of this object have it open, and 20208 when anybody else has.
    void OpenTable(TKESCursor& cursor) override;
    void CloseTable(TKESCursor& cursor) override;

    // These three need the table for themselves, and are refused as an exclusive cursor is.

    /// Raises 20208 too while the session has changes to the table pending.
    /// A table that turns out to be damaged is taken off the list all the same, and the failure is passed on.
    void DeleteTable(const TKESCursor& cursor) override;
    void EmptyTable(const TKESCursor& cursor) override;
    /// Raises 10150 while exclusive cursors of this object have the table open.
    void RenameTable(const std::string& newTableName, const TKESCursor& cursor) override;

    bool LockTable(TSessionID sessionID, TKESLockType lockType, TKESLockWait wait) override;
    bool UnlockTable(TSessionID sessionID, TKESLockType lockType, bool ignoreIfNoLock) override;
    bool LockRecord(TSessionID sessionID, TKESPageItemID recordID, TKESLockWait wait) override;
    bool UnlockRecord(TSessionID sessionID, TKESPageItemID recordID) override;

    bool BeginRead(TSessionID sessionID) override;
    void EndRead(TSessionID sessionID) noexcept override;
    /// In a transaction or batch in which a change has failed half way, raises that failure again.
    void BeginChange(TSessionID sessionID) override;
    void EndChange(TSessionID sessionID) noexcept override;

    void SaveMostUpdated(TSessionID sessionID) override;
    void SaveMetadata(TSessionID sessionID) override;
    void ApplyChanges(TSessionID sessionID) override { PageManager().ApplyChanges(sessionID); }
    void CancelChanges(TSessionID sessionID) override { LDatabase.CancelChanges(sessionID); }
    void AbandonChange(TSessionID sessionID, bool deferred, const std::exception_ptr& failure) override;

    /// Changes were cancelled: the counters have to be loaded before their next use.
    void ForgetMostUpdated() { FCurrentSessionID.reset(); }

protected:
    void CreateRecordManager() override;

private:
    bool NeedsLocks() { return PageManager().MultiUser(); }
    bool KeepsWritersOut(TSessionID sessionID);
    void UnlockQuietly(TSessionID sessionID, TKESLockType lockType) noexcept;
    /// Gives up the session's ltX on the table whose locks file begins at that page.
    void UnlockQuietly(TSessionID sessionID, TPageNo locksFilePageNo) noexcept;
    void CheckCanChange(TSessionID sessionID);

    void Attach(const TKESCursor& cursor, TKESLockType lockType);
    /// Raises 20302.
    void RefuseLeftByRestructure(TSessionID sessionID, TKESLockType lockType);
    /// `putsAside`: the change is the step of a restructure that puts the table aside, which is not that table's own.
    void CheckPutAsideMayGo(const TKESCursor& cursor, bool putsAside = false);
    /// Marks the file as a dead writer's commit leaves it, so that 20302 comes now and at every later read and change.
    void RefuseAfterDeadRestructure(TSessionID sessionID);
    std::optional<TKESTableListItem> NewTableOfPutAside() const;
    void Unload() noexcept;
    void RemoveStorage();

    void LoadMetadata(TSessionID sessionID);
    void LoadMostUpdated(TSessionID sessionID);
    void BeginWork(TSessionID sessionID);
    void OpenForRepair(TSessionID sessionID);
    void RenewMostUpdated(TSessionID sessionID);

    TKESDiskDatabaseData& LDatabase;
    std::optional<TKESTableFiles> FFiles;
    /// The first cursor asked for exclusive use.
    bool FExclusive = false;
    /// The stamps that were left on the first pages of the two files when they were last loaded. The second is also the
    /// table's stamp with the TKESDiskTablePagesCacheManager.
    std::uint64_t FMetadataStamp = TKESDiskTablePagesCacheManager::NoStamp;
    std::uint64_t FStamp = TKESDiskTablePagesCacheManager::NoStamp;
    /// The page manager's count of others' commits when FStamp was last found valid.
    std::optional<std::uint64_t> FStampIsValidUntil;
    /// The session whose view the counters are, for as long as nobody else can have changed the table since.
    std::optional<TSessionID> FCurrentSessionID;
    /// Kept, since the counters are saved with every record.
    platform::TByteVector FMostUpdatedBuffer;
};

}  // namespace kes
