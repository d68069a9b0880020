#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/storage/btree/record_index.hpp"
#include "engine/storage/table/record_manager.hpp"

namespace test {

/// Fails the test unless the index is a sound tree that leads to each record of the table exactly once, under the
/// record's own key and in the order of (key, id). Answers the pages of the tree.
inline std::vector<kes::TPageNo> CheckIndex(const kes::TKESBTreeRecordIndex& index, int columnCount,
                                            kes::TKESBaseRecordManager& records, kes::TSessionID sessionID) {
    const std::vector<kes::TPageNo> pages = index.CheckIntegrity(sessionID);
    platform::TByteVector record(records.RecordBufferSize());
    platform::TByteVector previous = record;
    kes::TKESPageItemID previousID;
    std::int64_t count = 0;
    kes::TKESKeyPath position;
    for (bool more = index.GotoFirstPosition(sessionID, position); more;
         more = index.GotoNextPosition(sessionID, position)) {
        const kes::TKESPageItemID id = index.GetRecordIDByIndexPosition(sessionID, position);
        kes::TKESKeyPath found;
        if (!records.ReadRecord(sessionID, id, record) || !index.GetIndexPosition(sessionID, id, record, found) ||
            found.Compare(position) != 0) {
            ADD_FAILURE() << "Entry " << count << " is not that of record " << id.PageNo << ":" << id.PageItemNo;
            return pages;
        }
        const int order = count == 0 ? -1 : index.CompareRecordBuffersByIndex(previous, record, columnCount);
        if (order > 0 || (order == 0 && previousID >= id)) {
            ADD_FAILURE() << "Entry " << count << " is out of order";
            return pages;
        }
        previous.swap(record);
        previousID = id;
        ++count;
    }
    EXPECT_EQ(count, records.RecordCount());
    return pages;
}

}  // namespace test
