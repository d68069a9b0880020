#include "engine/storage/disk/locks/table_lock_manager.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

constexpr TKESLockWait EndOfTransactionWait{.TryCount = 900, .Delay = 100};

void UnlockEntirely(TKESTableLockList& locks, std::initializer_list<TKESLockType> lockTypes) {
    for (const TKESLockType lockType : lockTypes) {
        if (locks.LockExists(lockType)) locks.UnlockTable(lockType, true);
    }
}

// The weak ones first, so that none has to get its byte on the way.
void UnlockAll(TKESTableLockList& locks) {
    UnlockEntirely(locks, {ltIS, ltU, ltS, ltSIRW, ltRW, ltXIRW, ltX});
}

}  // namespace

bool TKESDatabaseTableLockManager::LockTable(TSessionID sessionID, TKESLockType lockType, const TLocksFile& file,
                                             TKESLockWait wait) {
    return LockList(sessionID, file).LockTable(lockType, wait);
}

bool TKESDatabaseTableLockManager::UnlockTable(TSessionID sessionID, TKESLockType lockType, const TLocksFile& file,
                                               bool ignoreIfNoLock) {
    TKESTableLockList* locks = FindLockList(sessionID, file);
    if (locks && locks->LockExists(lockType)) return locks->UnlockTable(lockType);
    if (!ignoreIfNoLock) throw EKESException(20202, "Cannot remove table lock. Lock not found");
    return true;
}

bool TKESDatabaseTableLockManager::UnlockTable(TSessionID sessionID, TKESLockType lockType, TPageNo locksFilePageNo) {
    TKESTableLockList* locks = FindLockList(sessionID, locksFilePageNo);
    return !locks || !locks->LockExists(lockType) || locks->UnlockTable(lockType);
}

void TKESDatabaseTableLockManager::ForgetTable(TSessionID sessionID, TPageNo locksFilePageNo) {
    if (TKESTableLockList* locks = FindLockList(sessionID, locksFilePageNo)) UnlockAll(*locks);
}

bool TKESDatabaseTableLockManager::LockRecord(TSessionID sessionID, const TLocksFile& file, TKESPageItemID recordID,
                                              TKESLockWait wait) {
    return LockList(sessionID, file).LockRecord(recordID, wait);
}

bool TKESDatabaseTableLockManager::UnlockRecord(TSessionID sessionID, const TLocksFile& file) {
    TKESTableLockList* locks = FindLockList(sessionID, file);
    return locks && locks->LockExists(ltU) && locks->UnlockTable(ltU);
}

bool TKESDatabaseTableLockManager::KeepsWritersOut(TSessionID sessionID, const TLocksFile& file) {
    const TKESTableLockList* locks = FindLockList(sessionID, file);
    return locks && locks->HasLockCovering(ltS);
}

bool TKESDatabaseTableLockManager::AddRWLocksBeforeCommit(TSessionID sessionID) {
    std::vector<TKESTableLockList*> locked;
    const auto takeBack = [&] {
        for (TKESTableLockList* locks : locked) locks->UnlockTable(ltRW);
    };
    const platform::TScopeFail takeBackOnFailure(takeBack);
    for (TKESTableLockList& locks : FLockLists) {
        if (locks.SessionID() != sessionID || !locks.LockExists(ltXIRW)) continue;
        if (!locks.LockTable(ltRW, EndOfTransactionWait)) {
            takeBack();
            return false;
        }
        locked.push_back(&locks);
    }
    return true;
}

void TKESDatabaseTableLockManager::ClearTransactionLocks(TSessionID sessionID) noexcept {
    for (TKESTableLockList& locks : FLockLists) {
        if (locks.SessionID() != sessionID) continue;
        // A lock that cannot be had or given back, as when memory runs out, changes nothing of what the transaction
        // did; one that stays held goes when the session closes.
        try {
            if (locks.LockExists(ltU) && !locks.LockExists(ltSIRW)) locks.LockTable(ltSIRW, EndOfTransactionWait);
        } catch (const std::exception&) {
        }
        for (const TKESLockType lockType : {ltRW, ltXIRW}) {
            try {
                UnlockEntirely(locks, {lockType});
            } catch (const std::exception&) {
            }
        }
    }
}

void TKESDatabaseTableLockManager::ClearAllLocks(TSessionID sessionID) {
    for (TKESTableLockList& locks : FLockLists) {
        if (locks.SessionID() == sessionID) UnlockAll(locks);
    }
}

TKESTableLockList* TKESDatabaseTableLockManager::FindLockList(TSessionID sessionID, TPageNo locksFilePageNo) {
    const auto found = std::ranges::find_if(FLockLists, [&](const TKESTableLockList& locks) {
        return locks.SessionID() == sessionID && locks.LocksFilePageNo() == locksFilePageNo && !locks.IsEmpty();
    });
    return found != FLockLists.end() ? &*found : nullptr;
}

TKESTableLockList& TKESDatabaseTableLockManager::LockList(TSessionID sessionID, const TLocksFile& file) {
    if (TKESTableLockList* locks = FindLockList(sessionID, file)) return *locks;
    std::erase_if(FLockLists, [](const TKESTableLockList& locks) { return locks.IsEmpty(); });
    return FLockLists.emplace_back(sessionID, file);
}

}  // namespace kes
