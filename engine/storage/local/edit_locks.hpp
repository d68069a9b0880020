#pragma once

#include <mutex>
#include <optional>

#include "engine/foundation/cursor_types.hpp"
#include "engine/foundation/session.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {

/// The locks that one cursor takes, against other sessions, to change a table. It remembers what it holds and releases
/// exactly that.
///
///                 outside a transaction                     inside one
///     edit        ltSIRW and the record, until post/cancel  ltXIRW, and the record until post/cancel
///     post        ltRW while it lasts                       ltXIRW
///     delete      ltRW and the record while it lasts        ltXIRW, and the record while it lasts
///
/// An ltXIRW under which something may have changed stays until the transaction ends.
class TKESEditLocks {
public:
    using TDatabaseLock = std::unique_lock<std::recursive_mutex>;

    TKESEditLocks(TKESTableData& table, const TKESBaseSession& session);

    /// False when no other session can reach the table; nothing is locked then.
    bool IsShared() const { return FIsShared; }

    /// Each gives TableLocked or RecordLocked, and then holds no more than before, when it has waited in vain. The last
    /// two let other threads at the database while they wait for the table.
    TKESRecordError LockForEdit(TKESPageItemID recordID);
    TKESRecordError LockForPost(TDatabaseLock& databaseLock);
    TKESRecordError LockForDelete(TDatabaseLock& databaseLock, TKESPageItemID recordID);

    /// Undoes LockForEdit altogether, for an edit that could not begin after all.
    void AbandonEdit();
    /// Ends an edit or a delete, if there is one.
    void ReleaseRecord();
    /// Ends a post or a delete.
    void ReleaseTable();

private:
    TKESLockType WriteLockType() const { return LSession.InTransaction() ? ltXIRW : ltRW; }
    bool LockTableForWriting(TDatabaseLock& databaseLock, TKESLockWait wait);
    TKESRecordError LockRecordUnder(TKESLockType tableLock, TKESPageItemID recordID);

    TKESTableData& LTable;
    const TKESBaseSession& LSession;
    bool FIsShared;
    std::optional<TKESPageItemID> FLockedRecord;
};

}  // namespace kes
