#pragma once

#include <memory>
#include <vector>

#include "engine/sql/operators/operator.hpp"

namespace kes {

/// A column whose value an expression gives.
class TKESComputedField final : public TKESFieldLink {
public:
    /// `expression` is bound; it decides the type and the size.
    TKESComputedField(std::string fieldName, TKESExpression expression);

    TKESExpression& Expression() { return FExpression; }
    void Compute() { Assign(FExpression.GetValue()); }

private:
    TKESExpression FExpression;
};

/// Computed columns and a condition. Only the columns that the condition needs are computed ahead of it, so that a
/// row which it rejects cannot fail in the others.
struct TKESProjection {
    /// Computes the current row; false when the condition rejects it.
    bool Evaluate();
    TKESFieldLinks FieldLinks() const;
    /// Those of its expressions that hold aggregates.
    std::vector<TKESExpression*> Aggregates();

    /// Each column may read those before it.
    std::vector<std::unique_ptr<TKESComputedField>> BeforeCondition;
    TKESExpression Condition;
    std::vector<std::unique_ptr<TKESComputedField>> AfterCondition;
};

}  // namespace kes
