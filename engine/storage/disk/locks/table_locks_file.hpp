#pragma once

#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/session_id.hpp"
#include "engine/storage/disk/locks/lock_compatibility.hpp"
#include "engine/storage/disk/system/direct_file.hpp"

namespace kes {

/// The lock bytes of one table: a direct file of 12 bytes for each of the M session slots.
///
///   offset           size  meaning
///   t * M + s           1  locked while the session in slot s holds the lock type t, from ltIS to ltU
///   6 * M + 6 * s       6  the record that the session's ltU is for
///
/// Bytes are tested and locked under LockFile. ltX has no byte: it is a LockFile that is kept.
class TKESTableLocksFile {
public:
    static constexpr int BytesPerSession = 12;

    /// Among the changes of the system session. Returns the first page.
    static TPageNo CreateFile(TKESDiskPageManager& pageManager, int maxSessionCount);

    TKESTableLocksFile(TKESPageFile& file, TPageNo startPageNo);

    /// Tells the tables of a database apart.
    TPageNo StartPageNo() const { return Pages().front(); }
    const std::vector<TPageNo>& Pages() const { return FHandle.Pages(); }

    TKESByteLock LockFile(TKESPatience patience = {}) const { return FHandle.LockFile(patience); }

    /// Whether another session holds one of `types`. `ownTypes` are those whose bytes this session has locked.
    bool IsTableLockedByAnyOtherSession(TSessionID sessionID, TKESLockTypeSet types, TKESLockTypeSet ownTypes) const;
    /// The session must not have locked its own ltU byte.
    bool IsRecordLockedByAnyOtherSession(TKESPageItemID recordID) const;

    /// Locks the session's byte for any type but ltX. Raises 20200 for a slot that the file has no bytes for, and 20203
    /// when the byte is taken.
    void LockTable(TSessionID sessionID, TKESLockType lockType) const;
    /// The same for ltU, with 20205.
    void LockRecord(TSessionID sessionID, TKESPageItemID recordID) const;
    /// Releases a lock of any type; this needs no LockFile. False when it was not held.
    bool Unlock(TSessionID sessionID, TKESLockType lockType) const;

private:
    int LockByteOf(TSessionID sessionID, int lockType) const;
    int RecordIDOffsetOf(TSessionID sessionID) const;

    TKESInternalDBDirectAccessFile FHandle;
    int FMaxSessionCount;
};

}  // namespace kes
