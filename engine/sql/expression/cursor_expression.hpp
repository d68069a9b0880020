#pragma once

#include "engine/foundation/base_expression.hpp"
#include "engine/sql/expression/expression.hpp"
#include "engine/sql/expression/key_conditions.hpp"

namespace kes {

/// A bound expression as a cursor sees it. A descendant supplies AssignCursorBuffer, which makes the columns of the
/// cursor's table read the record.
class TKESCursorExpression : public TKESBaseExpression {
public:
    explicit TKESCursorExpression(const TKESCursor& cursor) : LCursor(cursor) {}

    TKESExpression& Expression() { return FExpression; }

    const TKESVariant& GetValue() override { return FExpression.GetValue(); }
    bool GetResult() override { return FExpression.GetResult(); }
    bool DependsOnRecordOnly() const override { return FExpression.IsRepeatable(); }
    void CreateIndexScanConditions(const TKESIndexDefs& indexDefs, TKESScanSearchConditionArray& conditions,
                                   TSessionID sessionID) override;
    bool ExtendMultiFieldIndexCondition(TKESScanSearchCondition& condition, const TKESIndexDef& indexDef) override;

private:
    const TKESCursor& LCursor;
    TKESExpression FExpression;
    /// Found by CreateIndexScanConditions, for extending the conditions of the same scan.
    std::vector<TKESKeyComparison> FKeyConditions;
};

}  // namespace kes
