#pragma once

#include <vector>

#include "engine/foundation/values/rounding.hpp"
#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// Operands joined from left to right by doADD, doMUL and doDIV. A difference is the sum with a negated operand.
class TKESExprNodeArithmetic : public TKESExprNode {
public:
    /// There is one operator for each operand after the first.
    TKESExprNodeArithmetic(TKESExprNodeArray operands, std::vector<TKESDataOperator> operators)
        : TKESExprNode(operators.front(), std::move(operands)), FOperators(std::move(operators)) {}

    const std::vector<TKESDataOperator>& Operators() const { return FOperators; }
    const TKESVariant& GetDataValue() override;
    int GetDataSize() override;

private:
    const std::vector<TKESDataOperator> FOperators;
};

/// The negation doSUB, or one of the functions doABS to doSQRT. NULL passes through the negation, ABS and SQR; the
/// others raise 30016 for it, and EMathError where they have no result.
class TKESExprNodeNumericFunction : public TKESExprNode {
public:
    TKESExprNodeNumericFunction(TKESDataOperator function, TKESExprNodeArray arguments,
                                TKESRoundingMode roundingMode = TKESRoundingMode::HalfEven)
        : TKESExprNode(function, std::move(arguments)), FRoundingMode(roundingMode) {}

    bool IsRepeatable() const override { return FOperator != doRAND; }
    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override;

private:
    void ComputeInOwnType(const TKESVariant& argument);
    void ComputeFromFloat(double x);

    const TKESRoundingMode FRoundingMode;
};

}  // namespace kes
