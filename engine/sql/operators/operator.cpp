#include "engine/sql/operators/operator.hpp"

#include <utility>

namespace kes {

TKESExpression TKESBoundExpression::Take() {
    for (TKESFieldLink* field : Fields) field->MarkUsed();
    return std::move(Expression);
}

void TKESAO::SetFilter(TKESBoundExpression condition) {
    FFilterExpr.AddAndMoveNodesFromExpression(condition.Take());
    FHasFilter = true;
}

}  // namespace kes
