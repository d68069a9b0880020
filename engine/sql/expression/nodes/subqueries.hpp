#pragma once

#include <memory>
#include <optional>

#include "engine/sql/expression/nodes/node.hpp"
#include "engine/sql/expression/nodes/value_set.hpp"
#include "engine/sql/expression/subquery.hpp"

// A subquery that does not read the outer row runs at its first evaluation only, and its node keeps what it needs of
// the result. So a statement that goes on to change the subquery's tables still sees them as they were then.

namespace kes {

using TKESSubqueryPtr = std::shared_ptr<TKESSubquery>;

/// A subquery as a value: its first row, or NULL without one. Raises 20246 unless it has one column.
class TKESExprNodeSubquery : public TKESExprNode {
public:
    /// With `mustHaveOneRow` no row raises 20249 and a second one 20247.
    TKESExprNodeSubquery(TKESSubqueryPtr subquery, bool mustHaveOneRow)
        : FSubquery(std::move(subquery)), FMustHaveOneRow(mustHaveOneRow) {}

    bool IsRepeatable() const override { return false; }
    void Bind(TKESScope& scope, TKESColumnUse) override { FSubquery->Bind(scope); }
    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override { return FSubquery->Field(0).FieldType(); }
    int GetDataSize() override { return FSubquery->Field(0).FieldSize(); }

private:
    const TKESSubqueryPtr FSubquery;
    const bool FMustHaveOneRow;
    bool FValueIsFinal = false;
};

class TKESExprNodeExists : public TKESExprNodeCondition {
public:
    explicit TKESExprNodeExists(TKESSubqueryPtr subquery)
        : TKESExprNodeCondition(doEXISTS), FSubquery(std::move(subquery)) {}

    bool IsRepeatable() const override { return false; }
    void Bind(TKESScope& scope, TKESColumnUse) override { FSubquery->Bind(scope); }
    TKESTruth Test() override;

private:
    const TKESSubqueryPtr FSubquery;
    std::optional<bool> FFinalAnswer;
};

/// A value compared with ANY or ALL rows of a subquery, where a NULL satisfies no comparison; or, with the operator
/// doIN and qANY, IN, where NULL matches NULL. Never unknown. Raises 20246 unless the subquery has one column.
class TKESExprNodeQuantified : public TKESExprNodeCondition {
public:
    TKESExprNodeQuantified(TKESDataOperator op, TKESQuantifier quantifier, TKESExprNodePtr value,
                           TKESSubqueryPtr subquery)
        : TKESExprNodeCondition(op, {std::move(value)}), FQuantifier(quantifier), FSubquery(std::move(subquery)) {}

    bool IsRepeatable() const override { return false; }
    void Bind(TKESScope& scope, TKESColumnUse use) override;
    TKESTruth Test() override;

private:
    TKESDataOperator Comparison() const { return FOperator == doIN ? doEQ : FOperator; }
    bool TestRowByRow(const TKESVariant& value);
    TKESValueSet& Rows();

    const TKESQuantifier FQuantifier;
    const TKESSubqueryPtr FSubquery;
    std::optional<TKESValueSet> FRows;
};

}  // namespace kes
