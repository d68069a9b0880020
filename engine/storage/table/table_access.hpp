#pragma once

#include <exception>
#include <mutex>

#include "engine/foundation/exception.hpp"
#include "engine/storage/table/table_data.hpp"
#include "platform/base/scope.hpp"

// The brackets around every use of a table's managers.

namespace kes {

/// Keeps writers away from a table, and other threads from its database.
class [[nodiscard]] TKESReadScope {
public:
    /// May be left without the table: see IsGranted.
    TKESReadScope(TKESTableData& table, TSessionID sessionID)
        : FLock(table.DatabaseData().Lock()),
          LTable(table),
          FSessionID(sessionID),
          FIsGranted(table.BeginRead(sessionID)) {}
    /// Raises `errorCode` when the table stays locked.
    TKESReadScope(TKESTableData& table, TSessionID sessionID, int errorCode) : TKESReadScope(table, sessionID) {
        if (!FIsGranted) throw EKESException(errorCode, "Table is locked");
    }
    TKESReadScope(const TKESReadScope&) = delete;
    TKESReadScope& operator=(const TKESReadScope&) = delete;
    ~TKESReadScope() {
        if (FIsGranted) LTable.EndRead(FSessionID);
    }

    bool IsGranted() const { return FIsGranted; }

private:
    std::unique_lock<std::recursive_mutex> FLock;
    TKESTableData& LTable;
    TSessionID FSessionID;
    bool FIsGranted;
};

/// The time in which a session that has locked a table for writing looks at it and changes it.
class [[nodiscard]] TKESChangeScope {
public:
    TKESChangeScope(TKESTableData& table, TSessionID sessionID) : LTable(table), FSessionID(sessionID) {
        table.BeginChange(sessionID);
    }
    TKESChangeScope(const TKESChangeScope&) = delete;
    TKESChangeScope& operator=(const TKESChangeScope&) = delete;
    ~TKESChangeScope() { LTable.EndChange(FSessionID); }

private:
    TKESTableData& LTable;
    TSessionID FSessionID;
};

/// Runs `change` and makes it permanent, unless it is `deferred` to the end of a transaction or a batch. When either
/// fails, the table hears of it before the failure is passed on.
template <class TChange>
void PerformChange(TKESTableData& table, TSessionID sessionID, bool deferred, TChange change) {
    try {
        RaisingOutOfMemory([&] {
            change();
            if (!deferred) table.ApplyChanges(sessionID);
        });
    } catch (const std::exception&) {
        const platform::TScopeFail abandon(
            [&, failure = std::current_exception()] { table.AbandonChange(sessionID, deferred, failure); });
        throw;
    }
}

/// Runs `action` and then `release`, also when the action raises. Unlike in a destructor, a failure to release a lock
/// is reported, unless there is an earlier one to report.
template <class TAction, class TRelease>
void RunAndRelease(TAction action, TRelease release) {
    try {
        action();
    } catch (...) {
        platform::Quietly(release);
        throw;
    }
    release();
}

}  // namespace kes
