#include "engine/storage/table/scan_plan.hpp"

#include <algorithm>
#include <array>

namespace kes {

namespace {

/// How many records a walk in the cursor's order reads in the time that it takes to fetch one through another index
/// and sort it in. Such a walk can also stop early, which the detour cannot.
constexpr double DetourCost = 4;

/// The entries of one index that meet all the conditions added so far. Each condition holds for one stretch of the
/// index, so their intersection runs from the latest of the beginnings to the earliest of the ends.
class TRangeBuilder {
public:
    TRangeBuilder(TKESTableData& table, TSessionID sessionID, TObjectID indexID)
        : LTable(table), FSessionID(sessionID), FIndexID(indexID) {}

    void Add(const TKESKeyCondition& condition) {
        if (FIsEmpty) return;
        const TKESBTreeRecordIndex& index = LTable.IndexManager().OpenIndex(FSessionID, FIndexID);
        const auto findEnd = [&](TKESSide side, TKESKeyPath& position) {
            return index.FindByCondition(FSessionID, side, condition.Condition, condition.Key, condition.KeyFieldCount,
                                         position);
        };
        TKESIndexRange found;
        if (!findEnd(TKESSide::Left, found.First) || !findEnd(TKESSide::Right, found.Last)) {
            FIsEmpty = true;
        } else if (!FRange) {
            FRange = found;
        } else {
            if (found.First.Compare(FRange->First) > 0) FRange->First = found.First;
            if (found.Last.Compare(FRange->Last) < 0) FRange->Last = found.Last;
            FIsEmpty = FRange->First.Compare(FRange->Last) > 0;
        }
    }

    /// Adds those of the conditions that speak of this index.
    void Add(const TKESScanSearchConditionArray& conditions) {
        for (const TKESScanSearchCondition& condition : conditions) {
            if (condition.IndexID == FIndexID)
                Add({condition.Condition, condition.KeyRecordBuffer, condition.KeyFieldCount});
        }
    }

    TKESScanPlan Plan() const { return {.IsEmpty = FIsEmpty, .IndexID = FIndexID, .Range = FRange}; }

private:
    TKESTableData& LTable;
    TSessionID FSessionID;
    TObjectID FIndexID;
    bool FIsEmpty = false;
    std::optional<TKESIndexRange> FRange;
};

/// About which part of the table the plan reads.
double ShareOf(const TKESScanPlan& plan) {
    if (!plan.Range) return 1;
    return plan.Range->Last.GetApproxRecNoInPercents() - plan.Range->First.GetApproxRecNoInPercents();
}

TKESScanSearchConditionArray CreateIndexScanConditionsFromExpressions(const TKESIndexDefs& indexDefs,
                                                                      const TKESCursor& cursor, TKESSearch search) {
    TKESScanSearchConditionArray conditions;
    if (indexDefs.IsEmpty()) return conditions;
    const std::array expressions = {search.Expression, cursor.Restrictions().FilterExpression.get(),
                                    cursor.Restrictions().SQLFilterExpression};
    for (TKESBaseExpression* expression : expressions) {
        if (expression) expression->CreateIndexScanConditions(indexDefs, conditions, cursor.Session().SessionID());
    }

    for (TKESScanSearchCondition& condition : conditions) {
        const TKESIndexDef& indexDef = *indexDefs.GetDefByObjectId(condition.IndexID);
        const auto extends = [&](TKESBaseExpression* expression) {
            return expression && expression->ExtendMultiFieldIndexCondition(condition, indexDef);
        };
        while (condition.Condition == scEqual && condition.KeyFieldCount < indexDef.ColumnCount()) {
            if (std::none_of(expressions.begin(), expressions.end(), extends)) break;
        }
    }
    return conditions;
}

/// Entries with one whole key lie in the order of their record ids.
bool FixesWholeKey(const TKESScanSearchConditionArray& conditions, const TKESIndexDef& indexDef) {
    return std::any_of(conditions.begin(), conditions.end(), [&](const TKESScanSearchCondition& condition) {
        return condition.IndexID == indexDef.ObjectID && condition.Condition == scEqual &&
               condition.KeyFieldCount == indexDef.ColumnCount();
    });
}

TKESScanPlan PlanInCursorOrder(TKESTableData& table, const TKESCursor& cursor, TKESSearch search,
                               const TKESScanSearchConditionArray& conditions) {
    TRangeBuilder range(table, cursor.Session().SessionID(), cursor.IndexID());
    if (search.Key) range.Add(*search.Key);
    if (const auto& start = cursor.Restrictions().RangeStart) {
        range.Add({start->Exclusive ? scGreater : scGreaterEqual, start->Key, start->KeyFieldCount});
    }
    if (const auto& end = cursor.Restrictions().RangeEnd) {
        range.Add({end->Exclusive ? scLower : scLowerEqual, end->Key, end->KeyFieldCount});
    }
    range.Add(conditions);
    return range.Plan();
}

}  // namespace

TKESScanPlan PlanScan(TKESTableData& table, const TKESCursor& cursor, TKESSearch search) {
    if (table.RecordManager().RecordCount() == 0) return {.IsEmpty = true};
    const TKESIndexDefs& indexDefs = table.IndexManager().IndexDefs();
    const TKESScanSearchConditionArray conditions = CreateIndexScanConditionsFromExpressions(indexDefs, cursor, search);

    TKESScanPlan best = PlanInCursorOrder(table, cursor, search, conditions);
    if (best.IsEmpty || conditions.empty() || search.Key) return best;

    double bestCost = ShareOf(best);
    for (const TKESIndexDef& indexDef : indexDefs) {
        if (indexDef.ObjectID == cursor.IndexID()) continue;
        TRangeBuilder range(table, cursor.Session().SessionID(), indexDef.ObjectID);
        range.Add(conditions);
        TKESScanPlan plan = range.Plan();
        if (plan.IsEmpty) return plan;
        if (!plan.Range) continue;

        plan.IsInCursorOrder = cursor.IndexID() == InvalidObjectID && FixesWholeKey(conditions, indexDef);
        // The moves of a pass share one walk in the cursor's order, but each would take the whole detour.
        const double candidates = ShareOf(plan) * static_cast<double>(table.RecordManager().RecordCount());
        const double detours = search.IsForOneMove ? candidates : 1;
        const double cost = ShareOf(plan) * (search.IsInAnyOrder ? 1 : DetourCost * detours);
        if (cost < bestCost) {
            best = plan;
            bestCost = cost;
        }
    }
    return best;
}

}  // namespace kes
