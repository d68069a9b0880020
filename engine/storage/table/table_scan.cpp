#include "engine/storage/table/table_scan.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "platform/base/scope.hpp"

namespace kes {

using platform::TBytes;

namespace {

[[noreturn]] void RaiseUnreadable() {
    throw EKESException(10026, "Cannot retrieve record");
}

bool Holds(TKESBaseExpression* expression, TBytes record) {
    if (!expression) return true;
    expression->AssignCursorBuffer(record);
    return expression->GetResult();
}

}  // namespace

TKESTableScan::TKESTableScan(TKESTableData& table, TKESCursor& cursor, TKESRecordWalker& walker)
    : LTable(table),
      LCursor(cursor),
      LWalker(walker),
      FSessionID(cursor.Session().SessionID()),
      FRecord(cursor.RecordSize()) {}

void TKESTableScan::ForEach(const TKESScanPlan& plan, TKESBaseExpression* search, const TVisitor& visit) {
    if (plan.IsEmpty) return;
    if (!plan.IsInCursorOrder) return ForEachThroughDetour(plan, search, visit);
    for (TKESCursorPosition position{.FirstPosition = true}; Step(plan, position, true);) {
        if (PassesFilters(position.CurrentRecordID, search) && !visit(position.CurrentRecordID, FRecord)) return;
    }
}

std::optional<TKESPageItemID> TKESTableScan::FindFirst(TKESSearch search) {
    std::optional<TKESPageItemID> found;
    ForEach(PlanScan(LTable, LCursor, search), search.Expression, [&found](TKESPageItemID recordID, TBytes) {
        found = recordID;
        return false;
    });
    return found;
}

bool TKESTableScan::FindsAny() {
    const TKESScanPlan plan = PlanScan(LTable, LCursor, {.IsInAnyOrder = true});
    for (TKESCursorPosition position{.FirstPosition = true}; !plan.IsEmpty && Step(plan, position, true);) {
        if (IsRecordInRange() && PassesFilters(position.CurrentRecordID, nullptr)) return true;
    }
    return false;
}

std::optional<TKESPageItemID> TKESTableScan::FindNext(const TKESScanPlan& plan, TKESCursorPosition from,
                                                      bool goForward) {
    const int distinctFieldCount = LCursor.Restrictions().DistinctFieldCount;
    if (plan.IndexID == InvalidObjectID && goForward) return FindNextInStorageOrder(from);
    bool found = Step(plan, from, goForward, distinctFieldCount);
    while (found && !PassesFilters(from.CurrentRecordID, nullptr)) found = Step(plan, from, goForward);
    if (!found) return std::nullopt;
    if (goForward || distinctFieldCount == 0) return from.CurrentRecordID;

    // The walk has met the last record of a group, which shows its first.
    const platform::TByteVector key = FRecord;
    const TKESKeyCondition group{scEqual, key, distinctFieldCount};
    return FindFirst({.Key = &group});
}

// Each record is tested where the walker keeps it, and only the one that passes is copied.
std::optional<TKESPageItemID> TKESTableScan::FindNextInStorageOrder(TKESCursorPosition from) {
    TBytes record;
    const TKESGetRecordResult result = LWalker.FindForward(from, record, [this](TKESPageItemID recordID, TBytes found) {
        return PassesFilters(recordID, nullptr, found);
    });
    if (result == grrError) RaiseUnreadable();
    if (result != grrOK) return std::nullopt;
    platform::CopyBytes(record, FRecord);
    return from.CurrentRecordID;
}

bool TKESTableScan::ReadAccepted(TKESPageItemID recordID) {
    return LTable.RecordManager().ReadRecord(FSessionID, recordID, FRecord) && IsRecordInRange() &&
           PassesFilters(recordID, nullptr);
}

bool TKESTableScan::Step(const TKESScanPlan& plan, TKESCursorPosition& position, bool goForward,
                         int distinctFieldCount) {
    const TKESStep step{.IndexID = plan.IndexID,
                        .Range = plan.Range ? &*plan.Range : nullptr,
                        .GoForward = goForward,
                        .LastKnownRecord = LCursor.CurrentRecordBuffer(),
                        .DistinctFieldCount = distinctFieldCount};
    const TKESGetRecordResult result = LWalker.Step(step, position, FRecord);
    if (result == grrError) RaiseUnreadable();
    return result == grrOK;
}

std::vector<TKESPageItemID> TKESTableScan::CandidatesInStorageOrder(const TKESScanPlan& plan) {
    const TKESBTreeRecordIndex& index = LTable.IndexManager().OpenIndex(FSessionID, plan.IndexID);
    std::vector<TKESPageItemID> recordIDs;
    TKESKeyPath position = plan.Range->First;
    do {
        recordIDs.push_back(index.GetRecordIDByIndexPosition(FSessionID, position));
    } while (position.Compare(plan.Range->Last) < 0 && index.GotoNextPosition(FSessionID, position));
    std::sort(recordIDs.begin(), recordIDs.end());
    return recordIDs;
}

void TKESTableScan::ForEachThroughDetour(const TKESScanPlan& plan, TKESBaseExpression* search, const TVisitor& visit) {
    struct TAccepted {
        TKESPageItemID RecordID;
        platform::TByteVector Record;
    };

    std::vector<TAccepted> accepted;
    for (const TKESPageItemID recordID : CandidatesInStorageOrder(plan)) {
        if (!LTable.RecordManager().ReadRecord(FSessionID, recordID, FRecord)) RaiseUnreadable();
        if (!IsRecordInRange() || !PassesFilters(recordID, search)) continue;
        if (LCursor.IndexID() != InvalidObjectID) {
            accepted.push_back({recordID, FRecord});
        } else if (!visit(recordID, FRecord)) {
            return;
        }
    }
    if (accepted.empty()) return;

    // Among equal keys an index keeps storage order, and so does a stable sort.
    const TKESBTreeRecordIndex& index = LTable.IndexManager().OpenIndex(FSessionID, LCursor.IndexID());
    std::stable_sort(accepted.begin(), accepted.end(), [&](const TAccepted& a, const TAccepted& b) {
        return index.CompareRecordBuffersByIndex(a.Record, b.Record, index.ColumnCount()) < 0;
    });
    for (const auto& [recordID, record] : accepted) {
        if (!visit(recordID, record)) return;
    }
}

bool TKESTableScan::IsRecordInRange() {
    const TKESRestrictions& restrictions = LCursor.Restrictions();
    if (!restrictions.IsRangeApplied()) return true;
    const TKESBTreeRecordIndex& index = LTable.IndexManager().OpenIndex(FSessionID, LCursor.IndexID());
    const auto liesInside = [&](const std::optional<TKESRangeBound>& bound, int inside) {
        if (!bound) return true;
        const int order = index.CompareRecordBuffersByIndex(FRecord, bound->Key, bound->KeyFieldCount);
        return order == inside || (order == 0 && !bound->Exclusive);
    };
    return liesInside(restrictions.RangeStart, 1) && liesInside(restrictions.RangeEnd, -1);
}

bool TKESTableScan::PassesFilters(TKESPageItemID recordID, TKESBaseExpression* search, TBytes record) {
    const TKESRestrictions& restrictions = LCursor.Restrictions();
    if (!Holds(search, record) || !Holds(restrictions.FilterExpression.get(), record) ||
        !Holds(restrictions.SQLFilterExpression, record)) {
        return false;
    }
    if (!restrictions.FilterRecord) return true;

    // The callback may write into what it is given, and reads it by making it the cursor's current buffer.
    FCallbackRecord.resize(FRecord.size());
    platform::CopyBytes(record, FCallbackRecord);
    LCursor.SetBookmark(FCallbackRecord, recordID, BookmarkCurrent);
    const platform::TScopeExit restore(
        [this, buffer = LCursor.CurrentRecordBuffer()] { LCursor.SetCurrentRecordBuffer(buffer); });
    return restrictions.FilterRecord(FCallbackRecord);
}

}  // namespace kes
