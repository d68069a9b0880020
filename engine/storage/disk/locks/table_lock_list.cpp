#include "engine/storage/disk/locks/table_lock_list.hpp"

#include <algorithm>
#include <chrono>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

using std::chrono::milliseconds;

constexpr std::array AllLockTypes = {ltIS, ltS, ltSIRW, ltXIRW, ltRW, ltU, ltX};

/// The pauses between the tries for a table are of half the delay to all of it, so of three quarters on the whole.
TKESPatience TablePatience(TKESLockWait wait) {
    return {milliseconds(std::int64_t{wait.TryCount} * wait.Delay * 3 / 4), milliseconds(wait.Delay)};
}

TKESPatience RecordPatience(TKESLockWait wait) {
    return {milliseconds(std::int64_t{wait.TryCount} * wait.Delay), milliseconds(wait.Delay)};
}

}  // namespace

bool TKESTableLockList::HasLockCovering(TKESLockType lockType) const {
    return std::ranges::any_of(AllLockTypes,
                               [&](TKESLockType held) { return LockExists(held) && Covers(held, lockType); });
}

bool TKESTableLockList::LockTable(TKESLockType lockType, TKESLockWait wait) {
    if (lockType == ltSIRW && LockExists(ltSIRW)) return false;
    TLock& lock = FLocks[lockType];
    if (lock.Count == 0 && !HasLockCovering(lockType)) {
        const auto tryLock = [&] { return TryLockTable(lockType, wait.AllowXIRWAfterSIRW); };
        if (!TryLockWithRetries(TablePatience(wait), tryLock)) return false;
        lock.HasPhysicalLock = true;
        if (lockType == ltXIRW) FIsXIRWAfterSIRWAllowed = wait.AllowXIRWAfterSIRW;
    }
    ++lock.Count;
    return true;
}

bool TKESTableLockList::TryLockTable(TKESLockType lockType, bool allowXIRWAfterSIRW) {
    TKESLockTypeSet conflicts = ConflictingLockTypes[lockType];
    if (lockType == ltXIRW && allowXIRWAfterSIRW) conflicts.Exclude(ltSIRW);
    TKESLockTypeSet ownTypes;
    for (const TKESLockType type : AllLockTypes) {
        if (FLocks[type].HasPhysicalLock) ownTypes.Include(type);
    }

    TKESByteLock fileLock = FFile->LockFile();
    if (!fileLock || FFile->IsTableLockedByAnyOtherSession(FSessionID, conflicts, ownTypes)) return false;
    if (lockType == ltX) {
        fileLock.Keep();
    } else {
        FFile->LockTable(FSessionID, lockType);
    }
    return true;
}

bool TKESTableLockList::UnlockTable(TKESLockType lockType, bool ignoreCount) {
    TLock& lock = FLocks[lockType];
    if (lock.Count > 1 && !ignoreCount) {
        --lock.Count;
        return true;
    }
    if (lock.HasPhysicalLock) {
        if (!MakeWeakerLocksPhysical(lockType)) return false;
        if (!FFile->Unlock(FSessionID, lockType)) {
            throw lockType == ltU ? EKESException(20206, "Cannot unlock record")
                                  : EKESException(20204, "Cannot unlock table");
        }
    }
    lock = {};
    if (lockType == ltXIRW) FIsXIRWAfterSIRWAllowed = true;
    return true;
}

bool TKESTableLockList::MakeWeakerLocksPhysical(TKESLockType lockType) {
    const auto needsByte = [&](TKESLockType type) {
        // Nothing but ltX and ltXIRW ever stands in for the byte of a record lock.
        const bool reliesOnIt = type == ltU ? Covers(lockType, ltXIRW) : Covers(lockType, type);
        return reliesOnIt && LockExists(type) && !FLocks[type].HasPhysicalLock;
    };
    if (std::ranges::none_of(AllLockTypes, needsByte)) return true;

    // Without the file lock, another session could test the new byte before it is set and the old one after it is gone.
    const TKESByteLock fileLock = LockExists(ltX) ? TKESByteLock() : FFile->LockFile(ShortLockPatience);
    if (!fileLock && !LockExists(ltX)) return false;
    for (const TKESLockType type : AllLockTypes) {
        if (!needsByte(type)) continue;
        if (type == ltU) {
            FFile->LockRecord(FSessionID, FRecordID);
        } else {
            FFile->LockTable(FSessionID, type);
        }
        FLocks[type].HasPhysicalLock = true;
    }
    return true;
}

bool TKESTableLockList::LockRecord(TKESPageItemID recordID, TKESLockWait wait) {
    if (LockExists(ltU)) return false;
    FRecordID = recordID;
    const bool othersMayEdit = !LockExists(ltX) && FIsXIRWAfterSIRWAllowed;
    if (othersMayEdit && !TryLockWithRetries(RecordPatience(wait), [&] { return TryLockRecord(); })) return false;
    FLocks[ltU] = {.Count = 1, .HasPhysicalLock = othersMayEdit};
    return true;
}

bool TKESTableLockList::TryLockRecord() {
    const TKESByteLock fileLock = FFile->LockFile();
    if (!fileLock || FFile->IsRecordLockedByAnyOtherSession(FRecordID)) return false;
    FFile->LockRecord(FSessionID, FRecordID);
    return true;
}

}  // namespace kes
