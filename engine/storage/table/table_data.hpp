#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/cursor.hpp"
#include "engine/foundation/lock_type.hpp"
#include "engine/foundation/schema/table_defs.hpp"
#include "engine/storage/table/blob_manager.hpp"
#include "engine/storage/table/constraint_manager.hpp"
#include "engine/storage/table/database_data.hpp"
#include "engine/storage/table/field_manager.hpp"
#include "engine/storage/table/index_manager.hpp"
#include "engine/storage/table/record_manager.hpp"
#include "platform/base/stream.hpp"

namespace kes {

class TKESPageManager;

/// The one object of a table, shared by the cursors that have it open. It holds the table's managers, and says how a
/// kind of table is created, opened, locked and made permanent. What is done with the managers is the same for all
/// kinds: see TKESTableNavigator, TKESRecordEditor and the functions of table_structure.hpp.
///
/// As it stands, it is a table that lives in the process, needs no locks and is changed in place. The caller holds the
/// database's lock.
class TKESTableData {
public:
    TKESTableData(TKESDatabaseData& databaseData, std::string tableName);
    TKESTableData(const TKESTableData&) = delete;
    TKESTableData& operator=(const TKESTableData&) = delete;
    virtual ~TKESTableData();

    TKESDatabaseData& DatabaseData() const { return LDatabaseData; }
    TKESDatabaseKind Kind() const { return LDatabaseData.Kind(); }
    const std::string& TableName() const { return FTableName; }
    const std::vector<TKESCursor*>& CursorList() const { return LCursorList; }
    bool DisableTempFiles() const { return FDisableTempFiles; }

    /// Whether the managers exist. The database frees a table object that is not loaded and has no cursors.
    bool IsLoaded() const { return FFieldManager != nullptr; }
    TKESBaseFieldManager& FieldManager() const { return *FFieldManager; }
    TKESBaseIndexManager& IndexManager() const { return *FIndexManager; }
    TKESBaseConstraintManager& ConstraintManager() const { return *FConstraintManager; }
    TKESBaseRecordManager& RecordManager() const { return *FRecordManager; }
    /// Only for a table with BLOB fields.
    TKESBaseBLOBManager& BLOBManager() const { return *FBLOBManager; }
    /// Where the permanent indexes lie.
    virtual TKESPageManager& PageManager();
    /// A new store, changed in place, for the temporary indexes.
    virtual std::unique_ptr<TKESPageManager> CreateTemporaryPageManager() = 0;

    // The table as a whole. `cursor` gives the session and the options. But for CreateTable and OpenTable, the caller
    // has made sure that the table exists.

    /// `defs` have passed CheckTableDefs. A failure leaves the table unloaded.
    virtual void CreateTable(const TKESCursor& cursor, TKESTableDefs defs);
    /// Raises 20017 while a cursor has the table open. Leaves it unloaded.
    virtual void DeleteTable(const TKESCursor& cursor);
    /// Deletes the records and starts the auto-increment counters again.
    virtual void EmptyTable(const TKESCursor& cursor);
    /// Raises 10150 while a cursor has the table open.
    virtual void RenameTable(const std::string& newTableName, const TKESCursor& cursor);
    /// Adds the cursor to the list, and a table in the process takes over its spelling of the name. Raises 10028 when
    /// the table is not loaded. A cursor that is refused is not listed.
    virtual void OpenTable(TKESCursor& cursor);
    /// The cursor leaves the list even when this raises.
    virtual void CloseTable(TKESCursor& cursor);

    // Locks between sessions.

    virtual bool LockTable(TSessionID /*sessionID*/, TKESLockType /*lockType*/, TKESLockWait /*wait*/) { return true; }
    virtual bool UnlockTable(TSessionID /*sessionID*/, TKESLockType /*lockType*/, bool /*ignoreIfNoLock*/) {
        return true;
    }
    virtual bool LockRecord(TSessionID /*sessionID*/, TKESPageItemID /*recordID*/, TKESLockWait /*wait*/) {
        return true;
    }
    virtual bool UnlockRecord(TSessionID /*sessionID*/, TKESPageItemID /*recordID*/) { return true; }

    // Every use of the managers lies inside one of these two pairs, which may nest. The End follows only a Begin that
    // succeeded. Both bring the counters up to date with what the session may see.

    /// Keeps writers away. False when the table stayed locked.
    virtual bool BeginRead(TSessionID /*sessionID*/) { return true; }
    virtual void EndRead(TSessionID /*sessionID*/) noexcept {}
    /// The caller holds ltRW, ltXIRW or ltX already. It may yet decide to change nothing.
    virtual void BeginChange(TSessionID /*sessionID*/) {}
    virtual void EndChange(TSessionID /*sessionID*/) noexcept {}

    // Making changes permanent.

    /// Called after each changed record, and after each change of the permanent definitions.
    virtual void SaveMostUpdated(TSessionID /*sessionID*/) {}
    virtual void SaveMetadata(TSessionID /*sessionID*/) {}
    /// Ends a change outside a transaction and a batch, or the batch.
    virtual void ApplyChanges(TSessionID /*sessionID*/) {}
    /// Takes a batch back.
    virtual void CancelChanges(TSessionID /*sessionID*/) {}
    /// A change, or its ApplyChanges, has raised `failure` half way. Without `deferred` it is to be taken back now.
    /// With it, it is part of a transaction or a batch, which can then only be taken back as a whole.
    ///
    /// A table that is changed in place builds its indexes again.
    virtual void AbandonChange(TSessionID sessionID, bool deferred, const std::exception_ptr& failure);

    /// The records have changed behind the managers, as in a rollback: record bitmaps, remembered index positions and
    /// temporary indexes no longer count. Does nothing while the table is not loaded.
    void Outdate();

protected:
    /// Sets FRecordManager and, when there are BLOB fields, FBLOBManager. The other managers exist by then.
    virtual void CreateRecordManager() = 0;

    /// Makes all managers for a new table. The fields, then the indexes, then the constraints get new object ids; the
    /// indexes have no roots yet.
    void CreateManagers(TKESTableDefs defs);
    /// Makes all managers from the three lists of definitions at the position of `stream`.
    void LoadManagers(platform::TStream& stream);
    /// Writes those three lists.
    void SaveDefs(platform::TStream& stream) const;
    void FreeManagers() noexcept;

    /// Empties the indexes, the BLOB store and the record store, and starts the auto-increment counters again.
    void EmptyManagers(TSessionID sessionID);
    /// Raises 20017 while a cursor has the table open.
    void CheckCanDelete() const;

    std::string FTableName;
    bool FDisableTempFiles = false;
    std::unique_ptr<TKESBaseRecordManager> FRecordManager;
    std::unique_ptr<TKESBaseBLOBManager> FBLOBManager;

private:
    void SetManagers(TKESTableDefs defs);

    TKESDatabaseData& LDatabaseData;
    std::vector<TKESCursor*> LCursorList;
    /// Of a table in the process; made on first need.
    std::unique_ptr<TKESPageManager> FPageManager;
    std::unique_ptr<TKESBaseFieldManager> FFieldManager;
    std::unique_ptr<TKESBaseIndexManager> FIndexManager;
    std::unique_ptr<TKESBaseConstraintManager> FConstraintManager;
};

}  // namespace kes
