#pragma once

#include "engine/foundation/session_id.hpp"
#include "engine/storage/disk/system/direct_file.hpp"

namespace kes {

/// The session slots of a database: a direct file with one byte for each connection that it allows. A session keeps the
/// byte of its slot locked, so the slots of a process that dies come free by themselves.
class TKESActiveSessionsFile {
public:
    TKESActiveSessionsFile(TKESPageFile& file, TPageNo startPageNo)
        : FHandle(file, TKESPageType::ActiveSessionList, startPageNo) {}

    int MaxSessionCount() const { return FHandle.Size(); }

    /// Takes the first free slot. Raises 20094 when there is none.
    TSessionID MultiUserConnect();
    /// Raises 20095 when this object does not hold the slot.
    void MultiUserDisconnect(TSessionID sessionID);
    /// Takes all slots until the database file is closed. False when any is taken.
    bool SingleUserConnect();
    /// The slots that are taken, by this process too.
    int GetDBFileConnectionsCount();

private:
    TKESByteLock LockFile(int errorCode);

    TKESInternalDBDirectAccessFile FHandle;
};

}  // namespace kes
