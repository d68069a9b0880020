#pragma once

#include "engine/foundation/cursor.hpp"
#include "platform/base/scope.hpp"

// What a dataset lends to or takes from its cursor for the length of a scope.

namespace kes {

/// Makes `record` the cursor's current record buffer.
class [[nodiscard]] TKESCurrentRecordScope {
public:
    TKESCurrentRecordScope(TKESCursor& cursor, platform::TMutableBytes record)
        : LCursor(cursor), LPrevious(cursor.CurrentRecordBuffer()) {
        LCursor.SetCurrentRecordBuffer(record);
    }
    TKESCurrentRecordScope(const TKESCurrentRecordScope&) = delete;
    TKESCurrentRecordScope& operator=(const TKESCurrentRecordScope&) = delete;
    ~TKESCurrentRecordScope() { LCursor.SetCurrentRecordBuffer(LPrevious); }

private:
    TKESCursor& LCursor;
    platform::TMutableBytes LPrevious;
};

/// Puts the cursor on a record, and afterwards back where it was.
class [[nodiscard]] TKESPositionScope {
public:
    TKESPositionScope(TKESCursor& cursor, TKESPageItemID recordID) : LCursor(cursor), FPrevious(cursor.SavePosition()) {
        LCursor.GotoRecord(recordID);
    }
    TKESPositionScope(const TKESPositionScope&) = delete;
    TKESPositionScope& operator=(const TKESPositionScope&) = delete;
    ~TKESPositionScope() { LCursor.RestorePosition(FPrevious); }

private:
    TKESCursor& LCursor;
    TKESCursorPosition FPrevious;
};

/// A lock on the cursor's table, if it can be had. By default it is the share lock under which several reads see the
/// table as it is at one moment.
class [[nodiscard]] TKESTableLockScope {
public:
    explicit TKESTableLockScope(TKESCursor& cursor, TKESLockType lockType = ltS,
                                TKESLockWait wait = {.TryCount = 900, .Delay = 100})
        : LCursor(cursor), FLockType(lockType), FHeld(cursor.LockTable(lockType, wait)) {}
    TKESTableLockScope(const TKESTableLockScope&) = delete;
    TKESTableLockScope& operator=(const TKESTableLockScope&) = delete;
    ~TKESTableLockScope() {
        if (FHeld) platform::Quietly([this] { LCursor.UnlockTable(FLockType); });
    }

    bool IsHeld() const { return FHeld; }

private:
    TKESCursor& LCursor;
    TKESLockType FLockType;
    bool FHeld;
};

}  // namespace kes
