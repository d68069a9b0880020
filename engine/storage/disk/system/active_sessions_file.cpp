#include "engine/storage/disk/system/active_sessions_file.hpp"

#include "engine/foundation/exception.hpp"

namespace kes {

TSessionID TKESActiveSessionsFile::MultiUserConnect() {
    const TKESByteLock fileLock = LockFile(20093);
    for (TSessionID slot = 0; slot < MaxSessionCount(); ++slot) {
        if (FHandle.LockByte(slot)) return slot;
    }
    throw EKESException(
        20094, "Cannot connect session. Maximum connections quantity exceeded or database is open in single-user mode");
}

void TKESActiveSessionsFile::MultiUserDisconnect(TSessionID sessionID) {
    if (!FHandle.UnlockByte(sessionID)) throw EKESException(20095, "Cannot disconnect session");
}

bool TKESActiveSessionsFile::SingleUserConnect() {
    const TKESByteLock fileLock = LockFile(20240);
    return FHandle.LockAllBytes();
}

int TKESActiveSessionsFile::GetDBFileConnectionsCount() {
    const TKESByteLock fileLock = LockFile(30484);
    return static_cast<int>(FHandle.LockedBytes(0, MaxSessionCount()).size());
}

TKESByteLock TKESActiveSessionsFile::LockFile(int errorCode) {
    TKESByteLock fileLock = FHandle.LockFile(ShortLockPatience);
    if (!fileLock) throw EKESException(errorCode, "Cannot unlock sessions file");
    return fileLock;
}

}  // namespace kes
