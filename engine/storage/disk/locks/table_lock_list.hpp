#pragma once

#include <array>
#include <memory>
#include <utility>

#include "engine/storage/disk/locks/table_locks_file.hpp"

namespace kes {

/// The locks that one session holds on one table.
///
/// A lock is physical when its byte is locked. One that was asked for while a stronger one was held is only counted; it
/// gets its byte when the stronger one goes first.
class TKESTableLockList {
public:
    TKESTableLockList(TSessionID sessionID, std::shared_ptr<const TKESTableLocksFile> file)
        : FSessionID(sessionID), FFile(std::move(file)) {}

    TSessionID SessionID() const { return FSessionID; }
    TPageNo LocksFilePageNo() const { return FFile->StartPageNo(); }
    bool IsEmpty() const { return !HasLockCovering(ltIS); }
    bool LockExists(TKESLockType lockType) const { return FLocks[lockType].Count > 0; }
    bool HasLockCovering(TKESLockType lockType) const;

    /// Counted, but for ltSIRW, of which a second is refused. False when the wait ran out.
    bool LockTable(TKESLockType lockType, TKESLockWait wait);
    /// Takes one off the count, or all; the lock must exist. False, with nothing changed, when weaker locks needed
    /// their bytes and the locks file stayed locked.
    bool UnlockTable(TKESLockType lockType, bool ignoreCount = false);

    /// False when the wait ran out, or the session has a record of this table locked already.
    bool LockRecord(TKESPageItemID recordID, TKESLockWait wait);

private:
    struct TLock {
        int Count = 0;
        bool HasPhysicalLock = false;
    };

    bool TryLockTable(TKESLockType lockType, bool allowXIRWAfterSIRW);
    bool TryLockRecord();
    bool MakeWeakerLocksPhysical(TKESLockType lockType);

    TSessionID FSessionID;
    std::shared_ptr<const TKESTableLocksFile> FFile;
    std::array<TLock, ConflictingLockTypes.size()> FLocks;
    /// Whether the ltXIRW, if one is held, may have been granted while others were editing.
    bool FIsXIRWAfterSIRWAllowed = true;
    /// What the ltU is for.
    TKESPageItemID FRecordID;
};

}  // namespace kes
