#include "engine/sql/expression/cursor_expression.hpp"

#include "engine/foundation/cursor.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/sql/expression/key_conditions.hpp"
#include "engine/sql/expression/nodes/comparison.hpp"

namespace kes {
namespace {

/// Far more than a sensible query has. It keeps a hostile one from costing a key record for each of its comparisons.
constexpr std::size_t MaxScanConditions = 256;

bool Serves(const TKESIndexColumn& column, const TKESFieldDef& field, const TKESKeyComparison& condition) {
    const bool caseMatters = IsStringFieldType(field.BaseFieldType) && !condition.Key.IsNull();
    return platform::SameText(column.FieldName, field.Name) &&
           (!caseMatters || column.CaseInsensitive == condition.CaseInsensitive);
}

TKESSearchCondition SearchConditionOf(TKESDataOperator op) {
    switch (op) {
        case doGT: return scGreater;
        case doLT: return scLower;
        case doGE: return scGreaterEqual;
        case doLE: return scLowerEqual;
        default: return scEqual;
    }
}

void AddKeyValue(TKESScanSearchCondition& condition, const TKESFieldDef& field, const TKESVariant& key) {
    SetRecordFieldValue(field, condition.KeyRecordBuffer, key);
    ++condition.KeyFieldCount;
}

}  // namespace

void TKESCursorExpression::CreateIndexScanConditions(const TKESIndexDefs& indexDefs,
                                                     TKESScanSearchConditionArray& conditions, TSessionID sessionID) {
    FKeyConditions = FindKeyConditions(FExpression.FRootExprNode, LCursor);
    for (const TKESKeyComparison& found : FKeyConditions) {
        const TKESFieldDef& field = LCursor.FieldDefs()[found.FieldNo];
        for (const TKESIndexDef& indexDef : indexDefs) {
            if (conditions.size() >= MaxScanConditions) return;
            if (!indexDef.IsVisibleTo(sessionID) || indexDef.Columns.empty() ||
                !Serves(indexDef.Columns.front(), field, found))
                continue;
            const TKESDataOperator op =
                indexDef.Columns.front().Descending ? MirrorDataOperator(found.Operator) : found.Operator;
            conditions.push_back({indexDef.ObjectID, SearchConditionOf(op), LCursor.AllocateRecordBuffer()});
            AddKeyValue(conditions.back(), field, found.Key);
        }
    }
}

bool TKESCursorExpression::ExtendMultiFieldIndexCondition(TKESScanSearchCondition& condition,
                                                          const TKESIndexDef& indexDef) {
    for (const TKESKeyComparison& found : FKeyConditions) {
        const TKESFieldDef& field = LCursor.FieldDefs()[found.FieldNo];
        if (found.Operator == doEQ && Serves(indexDef.Columns[condition.KeyFieldCount], field, found)) {
            AddKeyValue(condition, field, found.Key);
            return true;
        }
    }
    return false;
}

}  // namespace kes
