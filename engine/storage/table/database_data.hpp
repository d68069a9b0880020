#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/session.hpp"
#include "engine/foundation/session_id.hpp"

namespace kes {

class TKESTableData;

enum class TKESDatabaseKind : std::uint8_t { Disk, Memory, Temporary };

/// What a database tells a session that connects.
struct TKESConnection {
    TSessionID SessionID = 0;
    bool RepairNeeded = false;
    /// Old tables that restructures replaced but could not drop, for the session to drop now that nobody holds them.
    std::vector<std::string> TablesToDrop;
};

/// The one object of an open database, through which all its sessions and cursors work. As it stands, it is a database
/// that lives in the process: its tables are its table objects, and its sessions are all session 0.
///
/// One lock serialises all work on the database and its tables. Sessions and cursors take it; nothing below them does.
class TKESDatabaseData {
public:
    explicit TKESDatabaseData(TKESDatabaseKind kind);
    TKESDatabaseData(const TKESDatabaseData&) = delete;
    TKESDatabaseData& operator=(const TKESDatabaseData&) = delete;
    virtual ~TKESDatabaseData();

    TKESDatabaseKind Kind() const { return FKind; }
    /// The thread that holds the lock may take it again.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(FMutex); }

    /// A session that is refused is not connected.
    virtual TKESConnection ConnectSession(const TKESBaseSession& session);
    /// The session has ended its transaction.
    virtual void DisconnectSession(const TKESBaseSession& session);
    int SessionCount() const { return FSessionCount; }

    virtual std::vector<std::string> GetTablesList();
    virtual bool TableExists(std::string_view tableName);
    virtual TObjectID GetNewObjectId();

    /// The object for the table of that name, whether or not the table exists. Give it back with ReleaseTableData.
    TKESTableData& FindOrCreateTableData(const std::string& tableName);
    /// Frees the object when it has no cursors and is not loaded.
    void ReleaseTableData(const TKESTableData& tableData) noexcept;

    /// Raised by Commit when the changes are in the file and only the flush failed: the transaction is over.
    static constexpr int CommittedButNotFlushed = 20304;

    /// Tables in the process are changed at once, so that a transaction has nothing to write or to take back.
    virtual void Commit(TSessionID /*sessionID*/, bool /*doFlushBuffers*/) {}
    virtual void Rollback(TSessionID /*sessionID*/) {}
    virtual void FlushBuffers() {}

protected:
    virtual std::unique_ptr<TKESTableData> CreateTableData(const std::string& tableName) = 0;
    virtual bool IsSameTableName(std::string_view name1, std::string_view name2) const;

    /// A derived class whose tables use its members clears this first.
    std::vector<std::unique_ptr<TKESTableData>> FTableDataList;

private:
    TKESDatabaseKind FKind;
    std::recursive_mutex FMutex;
    int FSessionCount = 0;
    TObjectID FLastObjectID = 0;
};

}  // namespace kes
