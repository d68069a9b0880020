#pragma once

#include "engine/storage/local/local_cursor.hpp"
#include "engine/storage/table/table_access.hpp"
#include "tests/support/index_checker.hpp"

namespace test {

/// Fails the test unless every index that the cursor's session may use is sound and agrees with the records, and no two
/// records share a unique key.
inline void CheckIndexes(const kes::TKESLocalCursor& cursor) {
    kes::TKESTableData& table = cursor.TableData();
    const kes::TSessionID sessionID = cursor.Session().SessionID();
    const kes::TKESReadScope reading(table, sessionID, 20214);
    for (const kes::TKESIndexDef& indexDef : cursor.IndexDefs()) {
        if (!indexDef.IsVisibleTo(sessionID)) continue;
        SCOPED_TRACE(indexDef.Name);
        const kes::TKESBTreeRecordIndex& index = table.IndexManager().OpenIndex(sessionID, indexDef.ObjectID);
        CheckIndex(index, indexDef.ColumnCount(), table.RecordManager(), sessionID);
        EXPECT_FALSE(index.FindViolation(sessionID));
    }
}

}  // namespace test
