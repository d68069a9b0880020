#pragma once

#include <optional>

#include "engine/sql/expression/nodes/node.hpp"
#include "engine/sql/expression/nodes/value_set.hpp"

namespace kes {

/// Whether a comparison with that result satisfies one of the operators doEQ to doLE. A null result satisfies none.
constexpr bool Satisfies(TKESCompareResult result, TKESDataOperator op) {
    switch (result) {
        case cmprEqual: return op == doEQ || op == doGE || op == doLE;
        case cmprLower: return op == doNE || op == doLT || op == doLE;
        case cmprGreater: return op == doNE || op == doGT || op == doGE;
        default: return false;
    }
}

/// The order of values for sorting, in which NULL comes first.
inline bool IsLower(const TKESVariant& a, const TKESVariant& b) {
    return a.Compare(b) == cmprLower;
}

/// The comparison that says the same with its operands exchanged.
constexpr TKESDataOperator MirrorDataOperator(TKESDataOperator op) {
    switch (op) {
        case doGT: return doLT;
        case doLT: return doGT;
        case doGE: return doLE;
        case doLE: return doGE;
        default: return op;
    }
}

/// One of =, <>, <, >, <= and >=. It is never unknown: with TrueFalseNullLogic a NULL makes it false, and without it
/// NULL is the lowest value.
class TKESExprNodeComparison : public TKESExprNodeCondition {
public:
    TKESExprNodeComparison(TKESDataOperator op, TKESExprNodePtr left, TKESExprNodePtr right, TKESCompareOptions options)
        : TKESExprNodeCondition(op, {std::move(left), std::move(right)}), FOptions(options) {}

    TKESCompareOptions Options() const { return FOptions; }

    void Bind(TKESScope& scope, TKESColumnUse use) override;
    TKESTruth Test() override;

private:
    void PrepareConstant(TKESExprNodePtr& operand, TKESExprNode& otherOperand) const;

    const TKESCompareOptions FOptions;
};

/// value BETWEEN lower AND upper, which ignores letter case. Unknown when any of the three is NULL.
class TKESExprNodeBetween : public TKESExprNodeCondition {
public:
    TKESExprNodeBetween(TKESExprNodePtr value, TKESExprNodePtr lower, TKESExprNodePtr upper)
        : TKESExprNodeCondition(doBETWEEN, {std::move(value), std::move(lower), std::move(upper)}) {}

    TKESTruth Test() override;
};

/// value IN (list), which ignores letter case. The children are the value and the items. Unknown for a NULL value; a
/// NULL item matches nothing.
class TKESExprNodeInList : public TKESExprNodeCondition {
public:
    explicit TKESExprNodeInList(TKESExprNodeArray children) : TKESExprNodeCondition(doIN, std::move(children)) {}

    void Bind(TKESScope& scope, TKESColumnUse use) override;
    TKESTruth Test() override;

private:
    std::span<const TKESExprNodePtr> Items() const { return std::span(FChildren).subspan(1); }

    /// The items, when they are constants of one type.
    std::optional<TKESValueSet> FConstants;
};

}  // namespace kes
