#pragma once

#include <memory>
#include <vector>

#include "engine/storage/disk/locks/table_lock_list.hpp"

namespace kes {

/// The table and record locks of the sessions of one open database. The locks of a transaction outlast the cursors
/// that took them, so they are kept here and not with the tables.
class TKESDatabaseTableLockManager {
public:
    using TLocksFile = std::shared_ptr<const TKESTableLocksFile>;

    /// False when the wait ran out, and for a second ltSIRW of the session on the table.
    bool LockTable(TSessionID sessionID, TKESLockType lockType, const TLocksFile& file, TKESLockWait wait);
    /// Without `ignoreIfNoLock`, raises 20202 for a lock that is not held. False when the lock had to stay.
    bool UnlockTable(TSessionID sessionID, TKESLockType lockType, const TLocksFile& file, bool ignoreIfNoLock);
    /// The same, for the table whose locks file begins at that page; a lock that is not held is ignored.
    bool UnlockTable(TSessionID sessionID, TKESLockType lockType, TPageNo locksFilePageNo);
    /// For a table that is gone: the session's locks on it go with it, whatever their counts.
    void ForgetTable(TSessionID sessionID, TPageNo locksFilePageNo);
    /// False when the wait ran out, and for a second record of the session in the table.
    bool LockRecord(TSessionID sessionID, const TLocksFile& file, TKESPageItemID recordID, TKESLockWait wait);
    /// False when the session has no record of the table locked.
    bool UnlockRecord(TSessionID sessionID, const TLocksFile& file);

    /// Whether the session holds a lock under which no other session can write to the table.
    bool KeepsWritersOut(TSessionID sessionID, const TLocksFile& file);

    /// Takes ltRW on each table that the session holds with ltXIRW; on all of them or on none.
    bool AddRWLocksBeforeCommit(TSessionID sessionID);
    /// Releases the session's ltXIRW and ltRW. Where it is still editing a record, it gets ltSIRW instead. Raises
    /// nothing, since it comes after a commit.
    void ClearTransactionLocks(TSessionID sessionID) noexcept;
    void ClearAllLocks(TSessionID sessionID);

private:
    TKESTableLockList* FindLockList(TSessionID sessionID, TPageNo locksFilePageNo);
    TKESTableLockList* FindLockList(TSessionID sessionID, const TLocksFile& file) {
        return FindLockList(sessionID, file->StartPageNo());
    }
    TKESTableLockList& LockList(TSessionID sessionID, const TLocksFile& file);

    /// A list that has become empty stays until another is needed.
    std::vector<TKESTableLockList> FLockLists;
};

}  // namespace kes
