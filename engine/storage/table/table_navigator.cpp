#include "engine/storage/table/table_navigator.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

TKESTableNavigator::TKESTableNavigator(TKESTableData& table, TKESCursor& cursor)
    : LTable(table),
      LCursor(cursor),
      FSessionID(cursor.Session().SessionID()),
      FWalker(table, FSessionID),
      FScan(table, cursor, FWalker),
      FRecord(Records().RecordBufferSize()),
      FOtherRecord(Records().RecordBufferSize()) {}

TKESGetRecordResult TKESTableNavigator::GetRecordBuffer(TKESGetRecordMode mode) {
    if (Records().RecordCount() == 0) return grrEOF;
    const TMutableBytes record = LCursor.CurrentRecordBuffer();
    TKESCursorPosition position = LCursor.SavePosition();
    const TKESGetRecordResult result =
        mode == grmCurrent ? ReadCurrent(record) : Move(mode == grmNext, position, record);

    if (result == grrOK) {
        LCursor.GotoRecord(position.CurrentRecordID);
        LCursor.SetBookmark(record, position.CurrentRecordID, BookmarkCurrent);
    } else if (result != grrError && IsIndexApplied() && !IsViewRestricted()) {
        // Only a plain walk along an index runs off its end; every other one stays on the last record that it found.
        LCursor.FirstPosition = result == grrBOF;
        LCursor.LastPosition = result == grrEOF;
    }
    return result;
}

TKESGetRecordResult TKESTableNavigator::GetNextRecords(std::size_t count, TKESRecordsView& records) {
    records = {};
    if (IsViewRestricted()) {
        // One record, so that no condition is tested before it is needed. It lies in the current record buffer.
        const TKESGetRecordResult result = GetRecordBuffer(grmNext);
        if (result == grrOK) {
            records = {.RecordIDs = std::span(&LCursor.CurrentRecordID, 1),
                       .Records = LCursor.CurrentRecordBuffer().first(Records().RecordBufferSize()),
                       .RecordSize = static_cast<std::size_t>(Records().RecordBufferSize())};
        }
        return result;
    }
    if (Records().RecordCount() == 0) return grrEOF;

    TKESCursorPosition position = LCursor.SavePosition();
    const TKESGetRecordResult result = FWalker.ReadOn(
        {.IndexID = LCursor.IndexID(), .LastKnownRecord = LCursor.CurrentRecordBuffer()}, position, count, records);
    if (records.Count() > 0) {
        platform::CopyBytes(records.Record(records.Count() - 1), LCursor.CurrentRecordBuffer());
        LCursor.GotoRecord(position.CurrentRecordID);
        LCursor.SetBookmark(LCursor.CurrentRecordBuffer(), position.CurrentRecordID, BookmarkCurrent);
    }
    // As GetRecordBuffer leaves a plain walk along an index that has run off its end.
    if ((result == grrEOF || result == grrBOF) && IsIndexApplied()) {
        LCursor.FirstPosition = result == grrBOF;
        LCursor.LastPosition = result == grrEOF;
    }
    return result;
}

bool TKESTableNavigator::Locate(TKESBaseExpression& search) {
    const std::optional<TKESPageItemID> found = FScan.FindFirst({.Expression = &search});
    if (!found) return false;
    LCursor.GotoRecord(*found);
    Records().ReadRecord(FSessionID, *found, LCursor.CurrentRecordBuffer());
    LCursor.SetBookmark(LCursor.CurrentRecordBuffer(), *found, BookmarkCurrent);
    return true;
}

bool TKESTableNavigator::FindKey(const TKESKeyCondition& key) {
    if (Records().RecordCount() == 0) return false;
    if (!IsIndexApplied()) {
        throw EKESException(
            20258, "No active index is set for Key search. Set Table.IndexName to the index on search fields.");
    }
    const auto found = IsViewRestricted() ? FScan.FindFirst({.Key = &key}) : FWalker.FindKey(LCursor.IndexID(), key);
    if (found) LCursor.GotoRecord(*found);
    return found.has_value();
}

std::int64_t TKESTableNavigator::GetRecordCount() {
    if (!IsViewRestricted()) return Records().RecordCount();
    RefreshRecordBitmap();
    return FBitmap.GetRecordCount();
}

std::int64_t TKESTableNavigator::GetRecNo() {
    if (LCursor.FirstPosition || LCursor.LastPosition || GetRecordCount() == 0) return -1;
    const TKESPageItemID recordID = LCursor.CurrentRecordID;
    if (!Records().ReadRecord(FSessionID, recordID, FRecord)) return -1;
    if (IsViewRestricted()) return RankOf(recordID).RecNo;
    if (IsIndexApplied()) return Index().GetRecNoByRecordID(FSessionID, Records().OutdatedAt(), recordID, FRecord);
    return Records().GetRecNo(FSessionID, recordID);
}

void TKESTableNavigator::SetRecNo(std::int64_t recNo) {
    const std::int64_t count = GetRecordCount();
    if (count <= 0) return;
    recNo = std::clamp<std::int64_t>(recNo, 1, count);
    if (IsViewRestricted()) {
        FLastRecNo = recNo;
        LCursor.GotoRecord(FBitmap.GetRecordIDByRecNo(recNo));
    } else if (IsIndexApplied()) {
        LCursor.GotoRecord(Index().GetRecordIDByRecNo(FSessionID, Records().OutdatedAt(), recNo));
    } else {
        LCursor.GotoRecord(Records().GetRecordIDByRecNo(FSessionID, recNo));
    }
}

int TKESTableNavigator::CompareRecordsOrder(TKESPageItemID recordID1, TKESPageItemID recordID2) {
    if (IsIndexApplied() && !Records().ReadRecord(FSessionID, recordID1, FRecord)) return -1;
    return CompareWithStored(recordID1, FRecord, recordID2);
}

void TKESTableNavigator::DisableRecordBitmap() {
    FBitmap.Clear();
    FPlan.reset();
}

TKESCursorPosition TKESTableNavigator::PositionAfterDelete() {
    for (const bool goForward : {true, false}) {
        TKESCursorPosition position{.CurrentRecordID = LCursor.CurrentRecordID};
        if (Move(goForward, position, FRecord) == grrOK) return position;
    }
    return {.FirstPosition = true, .CurrentRecordID = LCursor.CurrentRecordID};
}

TKESTableNavigator::TBitmapEntry TKESTableNavigator::BeforeChange(std::optional<TKESPageItemID> recordID) {
    // With DISTINCT any change may uncover or cover another record.
    if (!IsBitmapCurrent() || LCursor.Restrictions().IsDistinctApplied()) return {};
    const TRank rank = recordID ? RankOf(*recordID) : TRank();
    return {.IsBitmapCurrent = true, .RecNo = rank.IsVisible ? rank.RecNo : 0};
}

void TKESTableNavigator::RecordInserted(TBitmapEntry before, TKESPageItemID recordID) {
    if (!before.IsBitmapCurrent || !DependsOnRecordOnly()) return;
    if (FScan.ReadAccepted(recordID)) ShowRecord(recordID);
    FBitmap.Activate(Records().ChangeCount());
}

void TKESTableNavigator::RecordUpdated(TBitmapEntry before, TKESPageItemID recordID, TBytes oldRecord) {
    if (before.RecNo == 0) return RecordInserted(before, recordID);
    if (!DependsOnRecordOnly()) return;
    if (!FScan.ReadAccepted(recordID)) return RecordDeleted(before);
    if (IsIndexApplied() &&
        Index().CompareRecordBuffersByIndex(oldRecord, FScan.Record(), Index().ColumnCount()) != 0) {
        FBitmap.HideRecord(before.RecNo);
        ShowRecord(recordID);
    }
    FBitmap.Activate(Records().ChangeCount());
}

void TKESTableNavigator::RecordDeleted(TBitmapEntry before) {
    if (!before.IsBitmapCurrent) return;
    if (before.RecNo != 0) FBitmap.HideRecord(before.RecNo);
    FBitmap.Activate(Records().ChangeCount());
}

const TKESBTreeRecordIndex& TKESTableNavigator::Index() const {
    return LTable.IndexManager().OpenIndex(FSessionID, LCursor.IndexID());
}

TKESGetRecordResult TKESTableNavigator::ReadCurrent(TMutableBytes record) {
    if (LCursor.FirstPosition || LCursor.LastPosition) return grrError;
    if (!IsViewRestricted())
        return Records().ReadRecord(FSessionID, LCursor.CurrentRecordID, record) ? grrOK : grrError;
    if (!FScan.ReadAccepted(LCursor.CurrentRecordID)) return grrError;
    std::copy_n(FScan.Record().begin(), Records().RecordBufferSize(), record.begin());
    return grrOK;
}

TKESGetRecordResult TKESTableNavigator::Move(bool goForward, TKESCursorPosition& position, TMutableBytes record) {
    if (IsViewRestricted()) return MoveRestricted(goForward, position, record);
    return FWalker.Step({.IndexID = LCursor.IndexID(), .GoForward = goForward, .LastKnownRecord = record}, position,
                        record);
}

TKESGetRecordResult TKESTableNavigator::MoveRestricted(bool goForward, TKESCursorPosition& position,
                                                       TMutableBytes record) {
    const TKESGetRecordResult atEnd = goForward ? grrEOF : grrBOF;
    if (goForward ? position.LastPosition : position.FirstPosition) return atEnd;
    if (IsBitmapCurrent() || FollowForeignDelete()) return MoveInBitmap(goForward, position, record);

    RefreshPlan(position);
    if (FPlan->IsEmpty) return atEnd;
    if (FPlan->IndexID != LCursor.IndexID()) {
        BuildRecordBitmap(*FPlan);
        return MoveInBitmap(goForward, position, record);
    }

    const std::optional<TKESPageItemID> found = FScan.FindNext(*FPlan, position, goForward);
    if (!found) return atEnd;
    std::copy_n(FScan.Record().begin(), Records().RecordBufferSize(), record.begin());
    position = {.CurrentRecordID = *found};
    return grrOK;
}

TKESGetRecordResult TKESTableNavigator::MoveInBitmap(bool goForward, TKESCursorPosition& position,
                                                     TMutableBytes record) {
    const std::int64_t count = FBitmap.GetRecordCount();
    const TRank from = position.FirstPosition  ? TRank{.RecNo = 0}
                       : position.LastPosition ? TRank{.RecNo = count}
                                               : RankOf(position.CurrentRecordID);
    const std::int64_t recNo = goForward ? from.RecNo + 1 : from.RecNo - (from.IsVisible ? 1 : 0);
    if (recNo > count) return grrEOF;
    if (recNo < 1) return grrBOF;

    const TKESPageItemID recordID = FBitmap.GetRecordIDByRecNo(recNo);
    if (!Records().ReadRecord(FSessionID, recordID, record)) return grrError;
    FLastRecNo = recNo;
    position = {.CurrentRecordID = recordID};
    return grrOK;
}

/// Mends the bitmap when all that it has missed is that another cursor deleted the record which it gave last.
bool TKESTableNavigator::FollowForeignDelete() {
    const std::uint64_t now = Records().ChangeCount();
    const bool missedOneRecord = FBitmap.IsCurrent(now - 1) && Records().OutdatedAt() != now;
    if (!missedOneRecord || LCursor.Restrictions().IsDistinctApplied()) return false;
    if (FLastRecNo < 1 || FLastRecNo > FBitmap.GetRecordCount() ||
        Records().ReadRecord(FSessionID, FBitmap.GetRecordIDByRecNo(FLastRecNo), FOtherRecord)) {
        return false;
    }
    RecordDeleted({.IsBitmapCurrent = true, .RecNo = FLastRecNo});
    return true;
}

void TKESTableNavigator::RefreshPlan(TKESCursorPosition from) {
    const bool isPassInProgress = FPlan && !from.FirstPosition && !from.LastPosition;
    if (isPassInProgress && FPlanChangeCount == Records().ChangeCount()) return;
    // A table that has changed during a pass is likely to change at every move. From a record that is gone, though,
    // only the bitmap is sure to find the very next one.
    const bool isForOneMove = isPassInProgress && Records().ReadRecord(FSessionID, from.CurrentRecordID, FOtherRecord);
    FPlan = PlanScan(LTable, LCursor, {.IsForOneMove = isForOneMove});
    FPlanChangeCount = Records().ChangeCount();
}

void TKESTableNavigator::RefreshRecordBitmap() {
    if (!IsBitmapCurrent() && !FollowForeignDelete()) BuildRecordBitmap(PlanScan(LTable, LCursor, {}));
}

void TKESTableNavigator::BuildRecordBitmap(const TKESScanPlan& plan) {
    const int distinctFieldCount = LCursor.Restrictions().DistinctFieldCount;
    const std::uint64_t changeCount = Records().ChangeCount();
    FBitmap.Clear();
    FScan.ForEach(plan, nullptr, [&](TKESPageItemID recordID, TBytes record) {
        if (distinctFieldCount > 0) {
            const bool isRepeat = FBitmap.GetRecordCount() > 0 &&
                                  Index().CompareRecordBuffersByIndex(FOtherRecord, record, distinctFieldCount) == 0;
            if (isRepeat) return true;
            std::copy_n(record.begin(), FOtherRecord.size(), FOtherRecord.begin());
        }
        FBitmap.ShowRecord(FBitmap.GetRecordCount() + 1, recordID);
        return true;
    });
    FBitmap.Activate(changeCount);
}

void TKESTableNavigator::ShowRecord(TKESPageItemID recordID) {
    FLastRecNo = RankOf(recordID).RecNo + 1;
    FBitmap.ShowRecord(FLastRecNo, recordID);
}

TKESTableNavigator::TRank TKESTableNavigator::RankOf(TKESPageItemID recordID) {
    const std::int64_t count = FBitmap.GetRecordCount();
    // A delete looks at the next record first, and then the cursor arrives there under the deleted record's number.
    for (const std::int64_t guess : {FLastRecNo, FLastRecNo - 1}) {
        if (guess >= 1 && guess <= count && FBitmap.GetRecordIDByRecNo(guess) == recordID) return {guess, true};
    }

    TBytes record = FRecord;
    if (IsIndexApplied() && !Records().ReadRecord(FSessionID, recordID, FRecord))
        record = LCursor.CurrentRecordBuffer();
    std::int64_t before = 0;
    for (std::int64_t after = count + 1; after - before > 1;) {
        const std::int64_t middle = before + (after - before) / 2;
        const int order = CompareWithStored(recordID, record, FBitmap.GetRecordIDByRecNo(middle));
        if (order == 0) return {FLastRecNo = middle, true};
        (order < 0 ? after : before) = middle;
    }
    return {before, false};
}

/// -1, 0 or 1 in the cursor's order. `record` matters only with an index; there a stored record that is gone comes
/// first.
int TKESTableNavigator::CompareWithStored(TKESPageItemID recordID, TBytes record, TKESPageItemID storedID) {
    if (IsIndexApplied()) {
        if (!Records().ReadRecord(FSessionID, storedID, FOtherRecord)) return 1;
        const TKESBTreeRecordIndex& index = Index();
        if (const int order = index.CompareRecordBuffersByIndex(record, FOtherRecord, index.ColumnCount()))
            return order;
    }
    if (recordID == storedID) return 0;
    return recordID < storedID ? -1 : 1;
}

/// Whether a change of one record leaves the visibility of all others as it was.
bool TKESTableNavigator::DependsOnRecordOnly() const {
    const TKESRestrictions& restrictions = LCursor.Restrictions();
    const auto isStable = [](const TKESBaseExpression* filter) { return !filter || filter->DependsOnRecordOnly(); };
    return !restrictions.FilterRecord && isStable(restrictions.FilterExpression.get()) &&
           isStable(restrictions.SQLFilterExpression);
}

}  // namespace kes
