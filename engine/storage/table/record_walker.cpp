#include "engine/storage/table/record_walker.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::TMutableBytes;

namespace {

TKESGetRecordResult EndResult(bool goForward) {
    return goForward ? grrEOF : grrBOF;
}

}  // namespace

TKESGetRecordResult TKESRecordWalker::Step(const TKESStep& step, TKESCursorPosition& position, TMutableBytes record) {
    if (step.IndexID == InvalidObjectID) return StepInStorageOrder(step.GoForward, position, record);

    const TKESBTreeRecordIndex& index = LTable.IndexManager().OpenIndex(FSessionID, step.IndexID);
    if (const TKESGetRecordResult result = MoveInIndex(index, step, position); result != grrOK) return result;
    if (step.Range && !KeepToRange(*step.Range, step.GoForward)) return EndResult(step.GoForward);

    const TKESPageItemID recordID = Arrive(index, step.IndexID);
    if (!LTable.RecordManager().ReadRecord(FSessionID, recordID, record)) return grrError;
    position = {.CurrentRecordID = recordID};
    return grrOK;
}

std::optional<TKESPageItemID> TKESRecordWalker::FindKey(TObjectID indexID, const TKESKeyCondition& key) {
    const TKESBTreeRecordIndex& index = LTable.IndexManager().OpenIndex(FSessionID, indexID);
    FCache.IndexID = InvalidObjectID;
    if (!index.FindByCondition(FSessionID, TKESSide::Left, key.Condition, key.Key, key.KeyFieldCount,
                               FCache.Position)) {
        return std::nullopt;
    }
    return Arrive(index, indexID);
}

TKESGetRecordResult TKESRecordWalker::ReadOn(const TKESStep& step, TKESCursorPosition& position, std::size_t count,
                                             TKESRecordsView& records) {
    assert(count > 0 && step.GoForward);
    records = {};
    const TKESGetRecordResult result = step.IndexID == InvalidObjectID
                                           ? ReadOnInStorageOrder(position, count, records)
                                           : ReadOnAlongIndex(step, position, count, records);
    // A read that gives no record has met an end or a failure, and says which: a failed step is no end.
    assert(records.Count() > 0 || result != grrOK);
    return result;
}

TKESGetRecordResult TKESRecordWalker::StepInStorageOrder(bool goForward, TKESCursorPosition& position,
                                                         TMutableBytes record) {
    if (goForward) {
        TKESRecordsView found;
        const TKESGetRecordResult result = ReadOnInStorageOrder(position, 1, found);
        if (result == grrOK) platform::CopyBytes(found.Record(0), record);
        return result;
    }
    TKESNavigationInfo info{.GetRecordMode = grmPrior,
                            .RecordID = position.CurrentRecordID,
                            .RecordBuffer = record,
                            .FirstPosition = position.FirstPosition,
                            .LastPosition = position.LastPosition};
    LTable.RecordManager().GetRecordBuffer(FSessionID, info);
    if (info.GetRecordResult == grrOK) position = {.CurrentRecordID = info.RecordID};
    return info.GetRecordResult;
}

TKESGetRecordResult TKESRecordWalker::ReadOnInStorageOrder(TKESCursorPosition& position, std::size_t count,
                                                           TKESRecordsView& records) {
    TKESBaseRecordManager& store = LTable.RecordManager();
    const bool goesOn = FRunNext > 0 && FRunNext < FRun.Count() && !position.FirstPosition && !position.LastPosition &&
                        FRun.RecordID(FRunNext - 1) == position.CurrentRecordID && store.IsCurrent(FRun);
    if (!goesOn) {
        FRunNext = 0;
        const TKESGetRecordResult result = store.ReadRun(FSessionID,
                                                         {.RecordID = position.CurrentRecordID,
                                                          .FirstPosition = position.FirstPosition,
                                                          .LastPosition = position.LastPosition},
                                                         FRun);
        if (result != grrOK) return result;
    }
    records = store.View(FRun, FRunNext, std::min(count, FRun.Count() - FRunNext));
    FRunNext += records.Count();
    position = {.CurrentRecordID = records.RecordIDs.back()};
    return grrOK;
}

TKESGetRecordResult TKESRecordWalker::ReadOnAlongIndex(const TKESStep& step, TKESCursorPosition& position,
                                                       std::size_t count, TKESRecordsView& records) {
    const TKESBaseRecordManager& store = LTable.RecordManager();
    store.BeginRun(FRun);
    FRunNext = 0;
    const std::size_t size = store.RecordBufferSize();
    const TMutableBytes room = FRun.RecordsForWriting(0, count);
    TKESStep next = step;
    TKESGetRecordResult result = grrOK;
    while (FRun.Count() < count) {
        const TMutableBytes record = room.subspan(FRun.Count() * size, size);
        try {
            result = Step(next, position, record);
        } catch (const EKESException&) {
            // The position has not moved past the failure, so the next call meets it again.
            if (FRun.Count() == 0) throw;
            break;
        }
        if (result != grrOK) break;
        FRun.Keep(position.CurrentRecordID);
        next.LastKnownRecord = record;
    }
    FRunNext = FRun.Count();
    if (FRun.Count() == 0) return result;
    records = store.View(FRun, 0, FRun.Count());
    return result == grrError ? grrOK : result;
}

/// Leaves the entry that the step leads to in the cache's position, and the cache itself void until Arrive.
TKESGetRecordResult TKESRecordWalker::MoveInIndex(const TKESBTreeRecordIndex& index, const TKESStep& step,
                                                  TKESCursorPosition from) {
    TKESBaseRecordManager& records = LTable.RecordManager();
    TKESKeyPath& position = FCache.Position;
    const bool isCached = std::exchange(FCache.IndexID, InvalidObjectID) == step.IndexID &&
                          FCache.RecordID == from.CurrentRecordID && FCache.ChangeCount == records.ChangeCount();

    if (from.FirstPosition || from.LastPosition) {
        if (step.Range) {
            position = from.FirstPosition ? step.Range->First : step.Range->Last;
            return grrOK;
        }
        const bool found = from.FirstPosition ? index.GotoFirstPosition(FSessionID, position)
                                              : index.GotoLastPosition(FSessionID, position);
        return found ? grrOK : grrError;
    }

    if (!isCached || step.DistinctFieldCount > 0) {
        FStartRecord.resize(records.RecordBufferSize());
        const bool isGone = !records.ReadRecord(FSessionID, from.CurrentRecordID, FStartRecord);
        if (isGone || step.DistinctFieldCount > 0) {
            const int fieldCount = step.DistinctFieldCount > 0 ? step.DistinctFieldCount : index.ColumnCount();
            const bool found = index.FindByCondition(
                FSessionID, step.GoForward ? TKESSide::Left : TKESSide::Right, step.GoForward ? scGreater : scLower,
                isGone ? step.LastKnownRecord : FStartRecord, fieldCount, position);
            return found ? grrOK : EndResult(step.GoForward);
        }
        if (!index.GetIndexPosition(FSessionID, from.CurrentRecordID, FStartRecord, position)) return grrError;
    }
    const bool moved =
        step.GoForward ? index.GotoNextPosition(FSessionID, position) : index.GotoPriorPosition(FSessionID, position);
    return moved ? grrOK : EndResult(step.GoForward);
}

/// A walk that has not reached the range yet jumps to it; false for one that has left it behind.
bool TKESRecordWalker::KeepToRange(const TKESIndexRange& range, bool goForward) {
    const int direction = goForward ? 1 : -1;
    const TKESKeyPath& entrance = goForward ? range.First : range.Last;
    const TKESKeyPath& exit = goForward ? range.Last : range.First;
    if (FCache.Position.Compare(entrance) == -direction) FCache.Position = entrance;
    return FCache.Position.Compare(exit) != direction;
}

TKESPageItemID TKESRecordWalker::Arrive(const TKESBTreeRecordIndex& index, TObjectID indexID) {
    FCache.RecordID = index.GetRecordIDByIndexPosition(FSessionID, FCache.Position);
    FCache.IndexID = indexID;
    FCache.ChangeCount = LTable.RecordManager().ChangeCount();
    return FCache.RecordID;
}

}  // namespace kes
