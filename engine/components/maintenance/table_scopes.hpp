#pragma once

#include <memory>
#include <string>

#include "engine/components/table.hpp"

// What a maintenance operation changes about a program's table component, and has to put back.

namespace kes {

/// Opens the table anew, which reads its definitions again. Afterwards it is closed if it was closed, and otherwise
/// back on its record.
class [[nodiscard]] TKESReopenedTable {
public:
    explicit TKESReopenedTable(TKESTable& table);
    TKESReopenedTable(const TKESReopenedTable&) = delete;
    TKESReopenedTable& operator=(const TKESReopenedTable&) = delete;
    ~TKESReopenedTable();

    /// Leaves a table that was closed open.
    void KeepOpen() { FKeepsOpen = true; }

private:
    TKESTable& LTable;
    /// Keeps the database from closing together with the table.
    std::shared_ptr<TKESDatabaseUse> FUse;
    bool FWasActive;
    bool FKeepsOpen = false;
    platform::TBookmark FBookmark;
};

/// Takes the table off its master and its index. Afterwards it has both again, and no pending edit.
class [[nodiscard]] TKESUnlinkedTable {
public:
    explicit TKESUnlinkedTable(TKESTable& table);
    TKESUnlinkedTable(const TKESUnlinkedTable&) = delete;
    TKESUnlinkedTable& operator=(const TKESUnlinkedTable&) = delete;
    ~TKESUnlinkedTable();

private:
    TKESTable& LTable;
    platform::TDataSource* LMasterSource;
    std::string FIndexName;
    std::string FIndexFieldNames;
};

}  // namespace kes
