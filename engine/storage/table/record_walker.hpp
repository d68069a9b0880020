#pragma once

#include <cstdint>

#include "engine/foundation/cursor_types.hpp"
#include "engine/storage/btree/key_path.hpp"
#include "engine/storage/table/scan_plan.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {

/// Where in an index a record was last seen.
struct TKESIndexPositionCache {
    TObjectID IndexID = InvalidObjectID;
    TKESPageItemID RecordID;
    /// That of the record manager; the position is worthless once it has moved.
    std::uint64_t ChangeCount = 0;
    TKESKeyPath Position;
};

/// One step of a walk.
struct TKESStep {
    /// InvalidObjectID for storage order.
    TObjectID IndexID = InvalidObjectID;
    /// The part of the index that the walk keeps to, or null for all.
    const TKESIndexRange* Range = nullptr;
    bool GoForward = true;
    /// What the record that the step starts from looked like, in case it is gone.
    platform::TBytes LastKnownRecord;
    /// Unless 0: the step passes over all records that agree with that one in so many columns of the index.
    int DistinctFieldCount = 0;
};

/// Steps from record to record, in storage order or along an index. A step from the record that the last one reached
/// needs no search in the index, and in storage order it mostly needs no read either: the records that the store gave
/// with it serve for as long as the table stays as it was.
class TKESRecordWalker {
public:
    TKESRecordWalker(TKESTableData& table, TSessionID sessionID) : LTable(table), FSessionID(sessionID) {}

    /// Moves `position` to its neighbour and reads that into `record`; any result but grrOK leaves both alone. On an
    /// index, a position before the first or after the last record leads to the record at that end in either direction,
    /// and a record that is gone to the nearest one with another key.
    TKESGetRecordResult Step(const TKESStep& step, TKESCursorPosition& position, platform::TMutableBytes record);

    /// A step forward in storage order, as Step takes it, that leaves the record where the walker keeps it. The bytes
    /// stay as they are until the next call.
    TKESGetRecordResult StepForward(TKESCursorPosition& position, platform::TBytes& record);

    /// Steps forward as StepForward does until `accept` (record id, record) takes a record, and stands there.
    template <class TAccept>
    TKESGetRecordResult FindForward(TKESCursorPosition& position, platform::TBytes& record, TAccept accept) {
        while (true) {
            if (const TKESGetRecordResult result = StepForward(position, record); result != grrOK) return result;
            if (accept(position.CurrentRecordID, record)) return grrOK;
            // The rest of the run, for as long as the table stays as it was.
            const TKESBaseRecordManager& records = LTable.RecordManager();
            while (FRunNext < FRun.RecordIDs.size() && records.ChangeCount() == FRunChangeCount) {
                record = platform::TBytes(FRun.Records).subspan(FRunNext * record.size(), record.size());
                position.CurrentRecordID = FRun.RecordIDs[FRunNext++];
                if (accept(position.CurrentRecordID, record)) return grrOK;
            }
        }
    }

    /// The first record that meets the condition.
    std::optional<TKESPageItemID> FindKey(TObjectID indexID, const TKESKeyCondition& key);

private:
    TKESGetRecordResult StepInStorageOrder(bool goForward, TKESCursorPosition& position,
                                           platform::TMutableBytes record);
    TKESGetRecordResult MoveInIndex(const TKESBTreeRecordIndex& index, const TKESStep& step, TKESCursorPosition from);
    bool KeepToRange(const TKESIndexRange& range, bool goForward);
    TKESPageItemID Arrive(const TKESBTreeRecordIndex& index, TObjectID indexID);

    TKESTableData& LTable;
    TSessionID FSessionID;
    TKESIndexPositionCache FCache;
    platform::TByteVector FStartRecord;
    /// The records of the last read in storage order, the next of them to give, and the ChangeCount of the read.
    TKESRecordRun FRun;
    std::size_t FRunNext = 0;
    std::uint64_t FRunChangeCount = 0;
};

}  // namespace kes
