#include "engine/sql/operators/projection.hpp"

#include <utility>

namespace kes {

TKESComputedField::TKESComputedField(std::string fieldName, TKESExpression expression)
    : TKESFieldLink(std::move(fieldName), expression.GetDataType(), expression.GetDataSize()),
      FExpression(std::move(expression)) {}

bool TKESProjection::Evaluate() {
    for (const auto& field : BeforeCondition) field->Compute();
    if (!Condition.IsEmpty() && !Condition.GetResult()) return false;
    for (const auto& field : AfterCondition) field->Compute();
    return true;
}

TKESFieldLinks TKESProjection::FieldLinks() const {
    TKESFieldLinks fields;
    for (const auto& field : BeforeCondition) fields.push_back(field.get());
    for (const auto& field : AfterCondition) fields.push_back(field.get());
    return fields;
}

std::vector<TKESExpression*> TKESProjection::Aggregates() {
    std::vector<TKESExpression*> expressions = {&Condition};
    for (const auto& field : BeforeCondition) expressions.push_back(&field->Expression());
    for (const auto& field : AfterCondition) expressions.push_back(&field->Expression());
    std::erase_if(expressions, [](const TKESExpression* expression) { return !expression->IsAggregated(); });
    return expressions;
}

}  // namespace kes
