#pragma once

#include <algorithm>
#include <vector>

#include "engine/foundation/cursor.hpp"
#include "engine/foundation/record_buffer.hpp"

namespace kes {

/// A field against a constant, with NULL as the lowest value.
struct TComparison {
    int FieldNo;
    TKESSearchCondition Condition;
    TKESVariant Value;
};

inline bool Meets(int order, TKESSearchCondition condition) {
    if (order == 0) return condition == scEqual || condition == scLowerEqual || condition == scGreaterEqual;
    return order < 0 ? condition == scLower || condition == scLowerEqual
                     : condition == scGreater || condition == scGreaterEqual;
}

/// Comparisons joined by AND: as much of an expression as the storage needs, without the SQL layer.
class TComparisons final : public TKESBaseExpression {
public:
    TComparisons(const TKESCursor& cursor, std::vector<TComparison> comparisons)
        : LCursor(cursor), FComparisons(std::move(comparisons)) {}

    void AssignCursorBuffer(platform::TBytes record) override { FRecord = record; }
    bool DependsOnRecordOnly() const override { return true; }

    const TKESVariant& GetValue() override {
        FValue.SetAsBoolean(GetResult());
        return FValue;
    }

    bool GetResult() override {
        ++EvaluationCount;
        return std::all_of(FComparisons.begin(), FComparisons.end(), [this](const TComparison& comparison) {
            TKESVariant value;
            GetRecordFieldValue(FieldOf(comparison), FRecord, value);
            return Meets(CompareValuesSign(value.View(), comparison.Value.View()), comparison.Condition);
        });
    }

    void CreateIndexScanConditions(const TKESIndexDefs& indexDefs, TKESScanSearchConditionArray& conditions,
                                   TSessionID sessionID) override {
        constexpr TKESSearchCondition mirrored[] = {scNone, scEqual, scGreater, scLower, scGreaterEqual, scLowerEqual};
        for (const TComparison& comparison : FComparisons) {
            for (const TKESIndexDef& index : indexDefs) {
                if (!index.IsVisibleTo(sessionID) || !Serves(index.Columns[0], comparison)) continue;
                const auto condition =
                    index.Columns[0].Descending ? mirrored[comparison.Condition] : comparison.Condition;
                conditions.push_back({index.ObjectID, condition, LCursor.AllocateRecordBuffer()});
                AddKeyValue(conditions.back(), comparison);
            }
        }
    }

    bool ExtendMultiFieldIndexCondition(TKESScanSearchCondition& condition, const TKESIndexDef& index) override {
        for (const TComparison& comparison : FComparisons) {
            if (comparison.Condition != scEqual || !Serves(index.Columns[condition.KeyFieldCount], comparison))
                continue;
            AddKeyValue(condition, comparison);
            return true;
        }
        return false;
    }

    int EvaluationCount = 0;

private:
    const TKESFieldDef& FieldOf(const TComparison& comparison) const { return LCursor.FieldDefs()[comparison.FieldNo]; }

    bool Serves(const TKESIndexColumn& column, const TComparison& comparison) const {
        return column.FieldName == FieldOf(comparison).Name && !column.CaseInsensitive;
    }

    void AddKeyValue(TKESScanSearchCondition& condition, const TComparison& comparison) const {
        SetRecordFieldValue(FieldOf(comparison), condition.KeyRecordBuffer, comparison.Value);
        ++condition.KeyFieldCount;
    }

    const TKESCursor& LCursor;
    std::vector<TComparison> FComparisons;
    platform::TBytes FRecord;
    TKESVariant FValue;
};

}  // namespace kes
