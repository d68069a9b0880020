#include "engine/storage/disk/locks/table_locks_file.hpp"

#include <algorithm>
#include <array>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

using TStoredRecordID = std::array<std::byte, TKESPageItemID::StoredSize>;

}  // namespace

TPageNo TKESTableLocksFile::CreateFile(TKESDiskPageManager& pageManager, int maxSessionCount) {
    return TKESInternalDBDirectAccessFile::CreateFile(pageManager, TKESPageType::TableLocks,
                                                      BytesPerSession * maxSessionCount);
}

TKESTableLocksFile::TKESTableLocksFile(TKESPageFile& file, TPageNo startPageNo)
    : FHandle(file, TKESPageType::TableLocks, startPageNo), FMaxSessionCount(FHandle.Size() / BytesPerSession) {}

bool TKESTableLocksFile::IsTableLockedByAnyOtherSession(TSessionID sessionID, TKESLockTypeSet types,
                                                        TKESLockTypeSet ownTypes) const {
    // Each test is a system call, so the bytes of neighbouring types are tested together.
    int from = 0;
    const auto isLockedBefore = [&](int gapBegin, int gapSize) {
        const bool isLocked = FHandle.IsRegionLocked(from, gapBegin - from);
        from = gapBegin + gapSize;
        return isLocked;
    };
    for (const TKESLockType type : {ltIS, ltS, ltSIRW, ltXIRW, ltRW, ltU}) {
        if (!types.Contains(type)) {
            if (isLockedBefore(type * FMaxSessionCount, FMaxSessionCount)) return true;
        } else if (ownTypes.Contains(type) && isLockedBefore(LockByteOf(sessionID, type), 1)) {
            return true;
        }
    }
    return isLockedBefore(RecordIDOffsetOf(0), 0);
}

bool TKESTableLocksFile::IsRecordLockedByAnyOtherSession(TKESPageItemID recordID) const {
    const int firstByte = ltU * FMaxSessionCount;
    return std::ranges::any_of(FHandle.LockedBytes(firstByte, FMaxSessionCount), [&](int lockByte) {
        TStoredRecordID stored{};
        FHandle.ReadBuffer(stored, RecordIDOffsetOf(lockByte - firstByte));
        return TKESPageItemID::Load(stored) == recordID;
    });
}

void TKESTableLocksFile::LockTable(TSessionID sessionID, TKESLockType lockType) const {
    if (!FHandle.LockByte(LockByteOf(sessionID, lockType))) throw EKESException(20203, "Cannot set table lock");
}

void TKESTableLocksFile::LockRecord(TSessionID sessionID, TKESPageItemID recordID) const {
    const int lockByte = LockByteOf(sessionID, ltU);
    TStoredRecordID stored;
    recordID.Store(stored);
    FHandle.WriteBuffer(stored, RecordIDOffsetOf(sessionID));
    if (!FHandle.LockByte(lockByte)) throw EKESException(20205, "Cannot lock record");
}

bool TKESTableLocksFile::Unlock(TSessionID sessionID, TKESLockType lockType) const {
    return lockType == ltX ? FHandle.UnlockFile() : FHandle.UnlockByte(LockByteOf(sessionID, lockType));
}

int TKESTableLocksFile::LockByteOf(TSessionID sessionID, int lockType) const {
    if (sessionID >= FMaxSessionCount) {
        throw EKESException(
            20200, "Cannot set table lock. Try to repair database or to increase number of allowed connections");
    }
    return lockType * FMaxSessionCount + sessionID;
}

int TKESTableLocksFile::RecordIDOffsetOf(TSessionID sessionID) const {
    return (ltU + 1) * FMaxSessionCount + static_cast<int>(TKESPageItemID::StoredSize) * sessionID;
}

}  // namespace kes
