#include "engine/storage/table/record_walker.hpp"

#include <utility>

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

TKESGetRecordResult TKESRecordWalker::StepInStorageOrder(bool goForward, TKESCursorPosition& position,
                                                         TMutableBytes record) {
    if (goForward) {
        platform::TBytes found;
        const TKESGetRecordResult result = StepForward(position, found);
        if (result == grrOK) platform::CopyBytes(found, record);
        return result;
    }
    TKESNavigationInfo info{.GetRecordMode = goForward ? grmNext : grmPrior,
                            .RecordID = position.CurrentRecordID,
                            .RecordBuffer = record,
                            .FirstPosition = position.FirstPosition,
                            .LastPosition = position.LastPosition};
    LTable.RecordManager().GetRecordBuffer(FSessionID, info);
    if (info.GetRecordResult == grrOK) position = {.CurrentRecordID = info.RecordID};
    return info.GetRecordResult;
}

TKESGetRecordResult TKESRecordWalker::StepForward(TKESCursorPosition& position, platform::TBytes& record) {
    TKESBaseRecordManager& records = LTable.RecordManager();
    const bool isInRun = FRunNext > 0 && FRunNext < FRun.RecordIDs.size() && !position.FirstPosition &&
                         !position.LastPosition && FRun.RecordIDs[FRunNext - 1] == position.CurrentRecordID &&
                         FRunChangeCount == records.ChangeCount();
    if (!isInRun) {
        FRunNext = 0;
        const TKESGetRecordResult result = records.ReadRun(FSessionID,
                                                           {.RecordID = position.CurrentRecordID,
                                                            .FirstPosition = position.FirstPosition,
                                                            .LastPosition = position.LastPosition},
                                                           FRun);
        if (result != grrOK) return result;
        FRunChangeCount = records.ChangeCount();
    }
    const std::size_t size = records.RecordBufferSize();
    record = platform::TBytes(FRun.Records.data() + FRunNext * size, size);
    position = {.CurrentRecordID = FRun.RecordIDs[FRunNext++]};
    return grrOK;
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
