#include "engine/storage/local/edit_locks.hpp"

#include <chrono>
#include <utility>

#include "engine/storage/table/table_access.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/clock.hpp"

namespace kes {

namespace {

constexpr TKESLockWait EditWait{.TryCount = 900, .Delay = 100};
constexpr TKESLockWait PostWait{.TryCount = 2250, .Delay = 40};
constexpr TKESLockWait DeleteWait{.TryCount = 900, .Delay = 100};
constexpr TKESLockWait RecordWait{.TryCount = 15, .Delay = 100};

}  // namespace

TKESEditLocks::TKESEditLocks(TKESTableData& table, const TKESBaseSession& session)
    : LTable(table),
      LSession(session),
      FIsShared(table.Kind() == TKESDatabaseKind::Disk && session.Settings().MultiUser) {}

TKESRecordError TKESEditLocks::LockForEdit(TKESPageItemID recordID) {
    if (!FIsShared) return TKESRecordError::None;
    const TKESLockType tableLock = LSession.InTransaction() ? ltXIRW : ltSIRW;
    if (!LTable.LockTable(LSession.SessionID(), tableLock, EditWait)) return TKESRecordError::TableLocked;
    return LockRecordUnder(tableLock, recordID);
}

TKESRecordError TKESEditLocks::LockForPost(TDatabaseLock& databaseLock) {
    return !FIsShared || LockTableForWriting(databaseLock, PostWait) ? TKESRecordError::None
                                                                     : TKESRecordError::TableLocked;
}

TKESRecordError TKESEditLocks::LockForDelete(TDatabaseLock& databaseLock, TKESPageItemID recordID) {
    if (!FIsShared) return TKESRecordError::None;
    if (!LockTableForWriting(databaseLock, DeleteWait)) return TKESRecordError::TableLocked;
    return LockRecordUnder(WriteLockType(), recordID);
}

void TKESEditLocks::AbandonEdit() {
    ReleaseRecord();
    if (FIsShared && LSession.InTransaction()) LTable.UnlockTable(LSession.SessionID(), ltXIRW, false);
}

void TKESEditLocks::ReleaseRecord() {
    const std::optional<TKESPageItemID> recordID = std::exchange(FLockedRecord, std::nullopt);
    if (!recordID) return;
    // A session locks one record of a table at a time, so its ltSIRW goes with this one: either the edit took it, or
    // the end of a transaction left it in the place of the edit's ltXIRW.
    RunAndRelease([&] { LTable.UnlockRecord(LSession.SessionID(), *recordID); },
                  [&] { LTable.UnlockTable(LSession.SessionID(), ltSIRW, true); });
}

void TKESEditLocks::ReleaseTable() {
    if (FIsShared && !LSession.InTransaction()) LTable.UnlockTable(LSession.SessionID(), ltRW, false);
}

bool TKESEditLocks::LockTableForWriting(TDatabaseLock& databaseLock, TKESLockWait wait) {
    for (int attempt = 0; attempt < wait.TryCount; ++attempt) {
        if (LTable.LockTable(LSession.SessionID(), WriteLockType(), {})) return true;
        databaseLock.unlock();
        const platform::TScopeExit relock([&] { databaseLock.lock(); });
        platform::Clock().Sleep(std::chrono::milliseconds(wait.Delay));
    }
    return false;
}

TKESRecordError TKESEditLocks::LockRecordUnder(TKESLockType tableLock, TKESPageItemID recordID) {
    const auto unlockTable = [&] { LTable.UnlockTable(LSession.SessionID(), tableLock, false); };
    {
        const platform::TScopeFail onFailure(unlockTable);
        if (LTable.LockRecord(LSession.SessionID(), recordID, RecordWait)) {
            FLockedRecord = recordID;
            return TKESRecordError::None;
        }
    }
    unlockTable();
    return TKESRecordError::RecordLocked;
}

}  // namespace kes
