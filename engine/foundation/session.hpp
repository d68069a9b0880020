#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/password.hpp"
#include "engine/foundation/schema/meta_object_defs.hpp"
#include "engine/foundation/schema/restructure_names.hpp"
#include "engine/foundation/session_id.hpp"

namespace kes {

inline constexpr std::string_view MemoryDatabaseName = "MEMORY";
inline constexpr std::string_view TemporaryDatabaseName = "TEMP";

/// Which database a session connects to or creates, and how.
struct TKESSessionSettings {
    /// MemoryDatabaseName and TemporaryDatabaseName, in exactly that spelling, choose the two databases that the whole
    /// process shares. Any other name means the file.
    std::string DatabaseName;
    std::filesystem::path DatabaseFileName;
    /// Sessions of a process with the same file and session name share one open database.
    std::string SessionName;
    bool ReadOnly = false;
    bool Exclusive = false;
    bool MultiUser = false;
    TKESPassword Password;

    /// For a new file.
    int PageSize = 4096;
    int PageCountInExtent = 8;
    int MaxSessionCount = 500;
};

/// The last auto-increment value that a session generated or inserted, under the object id of its column.
struct TKESSessionNamedObjectSequenceValue {
    TObjectID ObjectID = InvalidObjectID;
    std::int64_t Value = 0;
};

/// One connection to one database. It must outlive its cursors, and they must be closed before it disconnects.
class TKESBaseSession {
public:
    explicit TKESBaseSession(TKESSessionSettings settings) : FSettings(std::move(settings)) {}
    TKESBaseSession(const TKESBaseSession&) = delete;
    TKESBaseSession& operator=(const TKESBaseSession&) = delete;
    virtual ~TKESBaseSession() = default;

    /// Once connected to a file, ReadOnly, MultiUser, the password and the three sizes are those of the open database.
    const TKESSessionSettings& Settings() const { return FSettings; }
    TSessionID SessionID() const { return FSessionID; }
    bool InTransaction() const { return FInTransaction; }
    /// This connection opened the file and found an interrupted commit or an old format.
    bool RepairNeeded() const { return FRepairNeeded; }

    virtual bool Connected() const = 0;
    /// A failure to connect leaves the session disconnected. Disconnecting rolls an open transaction back.
    virtual void SetConnected(bool connected) = 0;
    /// For a repair: take every page for a record page of the table that asks for it.
    virtual bool SuppressDBHeaderErrors() const = 0;
    virtual void SetSuppressDBHeaderErrors(bool suppress) = 0;

    /// Creates the file, in place of any other of that name, and does not connect. Raises 20092 when the process has
    /// it open under this session name.
    virtual void CreateDatabase() = 0;

    // These need a connection.

    virtual std::vector<std::string> GetTablesList() = 0;
    virtual bool TableExists(std::string_view tableName) = 0;
    /// What a restructure left of the table of that name; nothing for a table of any other name, and in a database
    /// outside a file.
    virtual TKESSetAsideNote SetAside(std::string_view tableName) = 0;
    /// For a restructure whose new table `tableName` is whole but whose old one, put aside as `oldTableName`, another
    /// cursor holds: notes in the file that the old one is to be dropped once nobody holds it, and never put back.
    virtual void MarkReplaced(std::string_view oldTableName, std::string_view tableName) = 0;
    /// Transactions do not nest: a second start changes nothing.
    virtual void StartTransaction() = 0;
    /// Both raise 20229 outside a transaction, and leave it open when they fail. After a change has failed half way,
    /// Commit raises that failure again and only Rollback ends the transaction. When the commit is in the file and only
    /// the flush that `doFlushBuffers` asks for fails, Commit raises 20304 and the transaction has ended.
    virtual void Commit(bool doFlushBuffers) = 0;
    virtual void Rollback() = 0;
    virtual void FlushBuffers() = 0;
    /// For a change of several commits that could be neither finished nor undone: marks the file as needing repair, as
    /// far as it can be written, and from then on the session raises 20302 on every read and change.
    virtual void MarkRepairNeeded() noexcept = 0;

    /// Replaces the value with the same object id.
    void SetObject(TKESSessionNamedObjectSequenceValue value);
    /// Null when there is none.
    const TKESSessionNamedObjectSequenceValue* GetObjectByID(TObjectID id) const;
    void DeleteObject(TObjectID id);

protected:
    TKESSessionSettings FSettings;
    TSessionID FSessionID = InvalidSessionID;
    bool FInTransaction = false;
    bool FRepairNeeded = false;

private:
    std::vector<TKESSessionNamedObjectSequenceValue> FNamedObjects;
};

}  // namespace kes
