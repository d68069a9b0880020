#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/table/table_access.hpp"
#include "tests/support/index_checker.hpp"

namespace test {

/// Fails the test unless every index that the cursor's session may use is sound and agrees with the records, no two
/// records share a unique key, and no two indexes share a page. Temporary indexes have a store of pages of their own.
inline void CheckIndexes(const kes::TKESLocalCursor& cursor) {
    kes::TKESTableData& table = cursor.TableData();
    const kes::TSessionID sessionID = cursor.Session().SessionID();
    const kes::TKESReadScope reading(table, sessionID, 20214);
    std::map<std::pair<bool, kes::TPageNo>, std::string> owners;
    for (const kes::TKESIndexDef& indexDef : cursor.IndexDefs()) {
        if (!indexDef.IsVisibleTo(sessionID)) continue;
        SCOPED_TRACE(indexDef.Name);
        const kes::TKESBTreeRecordIndex& index = table.IndexManager().OpenIndex(sessionID, indexDef.ObjectID);
        for (const kes::TPageNo pageNo : CheckIndex(index, indexDef.ColumnCount(), table.RecordManager(), sessionID)) {
            const auto [claim, isFirst] = owners.emplace(std::pair(indexDef.Temporary, pageNo), indexDef.Name);
            EXPECT_TRUE(isFirst) << "Page " << pageNo << " belongs to " << claim->second << " and to " << indexDef.Name;
        }
        EXPECT_FALSE(index.FindViolation(sessionID));
    }
}

}  // namespace test
