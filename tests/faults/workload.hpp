#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/local/local_session.hpp"

namespace kes {

/// A piece of work that makes at most one commit.
struct TStep {
    std::string Name;
    std::set<std::string> ChangedTables;
    /// Raises when it fails, and may then leave a transaction open.
    std::function<void(TKESLocalSession&)> Run;
    /// It works through a connection of its own, as a program's SQL does, which in a multi-user file is another
    /// session.
    bool HasItsOwnConnection = false;
    /// It is made of several commits: the old table is put aside, a new one filled, the old dropped.
    bool IsRestructure = false;
};

/// What all sweeps do to an empty database: rows, indexes, BLOBs, transactions and changes of structure. It ends with
/// the tables "games", "notes" and "still", each with the key "id" and a "title".
const std::vector<TStep>& Workload();

/// Posts a row whose content follows from the two numbers. Raises when it is refused.
void InsertRow(TKESCursor& cursor, int id, int version = 0);
/// The same for the row at a record number, which keeps its id.
void UpdateRow(TKESCursor& cursor, int recNo, int version);
void DeleteRow(TKESCursor& cursor, int recNo);

/// Calls `visit` with each row in the cursor's order, as a text that stands for all its values.
void ForEachRow(TKESCursor& cursor, const std::function<void(const std::string& row)>& visit);

/// The rows, and the names of the indexes, of each table.
using TContent = std::map<std::string, std::multiset<std::string>>;
TContent ReadContent(TKESLocalSession& session);

}  // namespace kes
