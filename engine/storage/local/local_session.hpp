#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/session.hpp"

namespace kes {

class TKESDatabaseData;
class TKESDiskDatabaseData;

/// A session on a database that this process opens itself: a file, or the in-memory or the temporary database, which
/// come into being with their first session and stay until DatabaseDataList is cleared.
///
/// Sessions with the same file and session name share one open database, which closes with the last of them. Connecting
/// to one that is open already raises 20298 for another password.
class TKESLocalSession final : public TKESBaseSession {
public:
    using TKESBaseSession::TKESBaseSession;
    /// Disconnects.
    ~TKESLocalSession() override;

    bool Connected() const override { return LDatabaseData != nullptr; }
    void SetConnected(bool connected) override;
    bool SuppressDBHeaderErrors() const override;
    void SetSuppressDBHeaderErrors(bool suppress) override;
    void CreateDatabase() override;

    std::vector<std::string> GetTablesList() override;
    bool TableExists(std::string_view tableName) override;
    TKESSetAsideNote SetAside(std::string_view tableName) override;
    void MarkReplaced(std::string_view oldTableName, std::string_view tableName) override;
    void StartTransaction() override;
    void Commit(bool doFlushBuffers) override;
    void Rollback() override;
    void FlushBuffers() override;
    void MarkRepairNeeded() noexcept override;

    /// Raises when the session is not connected.
    TKESDatabaseData& DatabaseData() const;
    /// Null unless the session is connected to a file.
    TKESDiskDatabaseData* DiskDatabaseData() const;

    /// Cuts the unused pages off the end of the file. Does nothing for any other database.
    void TruncateDatabase();
    /// For a repair of a database file: makes its free-space maps anew from the pages. Nothing elsewhere.
    void RebuildSpaceMaps();
    /// For a repair of a database file: mends its table list from its pages and the tables' files, and answers what it
    /// did, for the log. Nothing elsewhere.
    std::string RebuildTableList();
    /// The connections to the file from all processes; 0 for any other database.
    int GetDBFileConnectionsCount();
    /// The format version in the file's header; 0 for any other database.
    double FormatVersion() const;

private:
    void Connect();
    void Disconnect();
    /// Quietly: what is not dropped now is dropped at a later first connection.
    void DropTables(const std::vector<std::string>& tableNames);
    void CheckInTransaction() const;
    /// Raises 20302 once a failed write has left the file half written under this session.
    void CheckSound() const;

    TKESDatabaseData* LDatabaseData = nullptr;
};

}  // namespace kes
