#pragma once

#include <cstdint>
#include <limits>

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
/// needs no search in the index, and in storage order it mostly needs no read either: the run of records that the store
/// gave with it serves for as long as the table stays as it was.
class TKESRecordWalker {
public:
    TKESRecordWalker(TKESTableData& table, TSessionID sessionID) : LTable(table), FSessionID(sessionID) {}

    /// Moves `position` to its neighbour and reads that into `record`; any result but grrOK leaves both alone. On an
    /// index, a position before the first or after the last record leads to the record at that end in either direction,
    /// and a record that is gone to the nearest one with another key.
    TKESGetRecordResult Step(const TKESStep& step, TKESCursorPosition& position, platform::TMutableBytes record);

    /// Steps forward as up to `count` Steps would, and gives the records where the walker keeps them, until its next
    /// call; in storage order they are those that remain of one run. `position` moves to the last of them. With records
    /// the result is grrOK, or the end that the next step met; a failure of a step after the first is left for the next
    /// call. Without records the result is never grrOK: a failure of the first step is raised, or is grrError, and any
    /// result but grrOK leaves `position` alone.
    // REQUIRES: count > 0, and step.GoForward.
    TKESGetRecordResult ReadOn(const TKESStep& step, TKESCursorPosition& position, std::size_t count,
                               TKESRecordsView& records);

    /// Steps forward as Step does until `accept` (record id, record) takes a record, and stands there. The record lies
    /// where the walker keeps it, until its next call.
    template <class TAccept>
    TKESGetRecordResult FindForward(TKESCursorPosition& position, platform::TBytes& record, TAccept accept) {
        const TKESBaseRecordManager& records = LTable.RecordManager();
        while (true) {
            TKESRecordsView run;
            const TKESGetRecordResult result = ReadOnInStorageOrder(position, WholeRun, run);
            if (result != grrOK) return result;
            // Each record for as long as the run holds: a test may read the table anew, and so learn that another
            // process has changed it.
            for (std::size_t i = 0; i == 0 || (i < run.Count() && records.IsCurrent(FRun)); ++i) {
                position.CurrentRecordID = run.RecordIDs[i];
                if (accept(position.CurrentRecordID, run.Record(i))) {
                    record = run.Record(i);
                    FRunNext -= run.Count() - i - 1;
                    return grrOK;
                }
            }
        }
    }

    /// The first record that meets the condition.
    std::optional<TKESPageItemID> FindKey(TObjectID indexID, const TKESKeyCondition& key);

private:
    TKESGetRecordResult StepInStorageOrder(bool goForward, TKESCursorPosition& position,
                                           platform::TMutableBytes record);
    /// The next `count` records of the run, or of a new one when the run does not go on from `position`.
    TKESGetRecordResult ReadOnInStorageOrder(TKESCursorPosition& position, std::size_t count, TKESRecordsView& records);
    TKESGetRecordResult ReadOnAlongIndex(const TKESStep& step, TKESCursorPosition& position, std::size_t count,
                                         TKESRecordsView& records);
    TKESGetRecordResult MoveInIndex(const TKESBTreeRecordIndex& index, const TKESStep& step, TKESCursorPosition from);
    bool KeepToRange(const TKESIndexRange& range, bool goForward);
    TKESPageItemID Arrive(const TKESBTreeRecordIndex& index, TObjectID indexID);

    TKESTableData& LTable;
    TSessionID FSessionID;
    TKESIndexPositionCache FCache;
    platform::TByteVector FStartRecord;
    static constexpr std::size_t WholeRun = std::numeric_limits<std::size_t>::max();

    /// The records of the last ReadOn, and the next of them to give in storage order: none after a read along an index.
    TKESRecordRun FRun;
    std::size_t FRunNext = 0;
};

}  // namespace kes
