#include "engine/sql/expression/nodes/boolean.hpp"

namespace kes {

TKESExprNodeBoolean::TKESExprNodeBoolean(TKESDataOperator op, TKESExprNodeArray operands) : TKESExprNodeCondition(op) {
    for (TKESExprNodePtr& operand : operands) AddNode(std::move(operand));
}

void TKESExprNodeBoolean::AddNode(TKESExprNodePtr operand) {
    if ((FOperator == doAND || FOperator == doOR) && operand->Operator() == FOperator) {
        FChildren.insert(FChildren.end(), operand->Children().begin(), operand->Children().end());
    } else {
        FChildren.push_back(std::move(operand));
    }
}

TKESTruth TKESExprNodeBoolean::Test() {
    switch (FOperator) {
        case doAND: return Connect(TKESTruth::False, TKESTruth::True);
        case doOR: return Connect(TKESTruth::True, TKESTruth::False);
        case doISNULL: return TruthOf(Child(0).IsNull());
        case doISNOTNULL: return TruthOf(!Child(0).IsNull());
        default: {
            const TKESTruth truth = Child(0).Test();
            return truth == TKESTruth::Unknown ? truth : TruthOf(truth == TKESTruth::False);
        }
    }
}

TKESTruth TKESExprNodeBoolean::Connect(TKESTruth decisive, TKESTruth neutral) {
    TKESTruth result = neutral;
    for (const TKESExprNodePtr& operand : FChildren) {
        const TKESTruth truth = operand->Test();
        if (truth == decisive) return decisive;
        if (truth == TKESTruth::Unknown) result = truth;
    }
    return result;
}

TKESExprNodeArray ConjunctsOf(const TKESExprNodePtr& node) {
    return node->Operator() == doAND ? node->Children() : TKESExprNodeArray{node};
}

}  // namespace kes
