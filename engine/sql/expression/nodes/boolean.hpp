#pragma once

#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// doNOT, doISNULL or doISNOTNULL of one operand, or doAND or doOR of any number, in three-valued logic. AND and OR
/// stop at the first operand that decides.
class TKESExprNodeBoolean : public TKESExprNodeCondition {
public:
    TKESExprNodeBoolean(TKESDataOperator op, TKESExprNodeArray operands);

    /// Appends an operand of AND or OR; one of the same operator gives its own operands instead.
    void AddNode(TKESExprNodePtr operand);

    TKESTruth Test() override;

private:
    /// `decisive` when an operand is; else unknown when one is; else `neutral`.
    TKESTruth Connect(TKESTruth decisive, TKESTruth neutral);
};

/// The operands of an AND, or else the node alone.
TKESExprNodeArray ConjunctsOf(const TKESExprNodePtr& node);

}  // namespace kes
