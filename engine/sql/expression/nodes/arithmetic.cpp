#include "engine/sql/expression/nodes/arithmetic.hpp"

#include <cmath>
#include <limits>

#include "platform/base/exception.hpp"
#include "platform/system/random.hpp"

namespace kes {
namespace {

std::int32_t CheckedInteger(long double whole) {
    using TLimits = std::numeric_limits<std::int32_t>;
    if (!(whole >= TLimits::min() && whole <= TLimits::max())) throw platform::EInvalidOp();
    return static_cast<std::int32_t>(whole);
}

double CheckedFloat(double result) {
    if (std::isnan(result)) throw platform::EInvalidOp();
    if (std::isinf(result)) throw platform::EFloatOverflow();
    return result;
}

double ElementaryFunction(TKESDataOperator function, double x) {
    switch (function) {
        case doACOS: return std::acos(x);
        case doASIN: return std::asin(x);
        case doATAN: return std::atan(x);
        case doCOS: return std::cos(x);
        case doEXP: return std::exp(x);
        case doLOG: return std::log(x);
        case doSIN: return std::sin(x);
        default: return std::sqrt(x);
    }
}

}  // namespace

const TKESVariant& TKESExprNodeArithmetic::GetDataValue() {
    FValue.Link(Child(0).GetDataValue());
    for (std::size_t i = 0; i < FOperators.size(); ++i) {
        const TKESVariant& operand = Child(i + 1).GetDataValue();
        switch (FOperators[i]) {
            case doADD: FValue.Add(operand); break;
            case doMUL: FValue.Mul(operand); break;
            default: FValue.Division(operand);
        }
    }
    return FValue;
}

int TKESExprNodeArithmetic::GetDataSize() {
    return IsStringAdvancedFieldType(GetDataType()) ? ChildrenSizeAsText() : 0;
}

const TKESVariant& TKESExprNodeNumericFunction::GetDataValue() {
    const TKESVariant& argument = Child(0).GetDataValue();
    switch (FOperator) {
        case doSUB:
        case doABS:
        case doSQR: ComputeInOwnType(argument); break;
        case doRAND: FValue.SetAsInteger(static_cast<std::int32_t>(platform::Random(argument.AsInteger()))); break;
        default: ComputeFromFloat(argument.AsDouble());
    }
    return FValue;
}

void TKESExprNodeNumericFunction::ComputeInOwnType(const TKESVariant& argument) {
    FValue.Link(argument);
    if (FOperator == doSUB) return FValue.InvertValue();
    if (FOperator == doSQR) return FValue.Mul(argument);
    if (FValue.IsStringDataType()) FValue.Cast(bftDouble);
    if (FValue.IsNumericDataType() && !FValue.IsNull() && FValue.AsExtended() < 0) FValue.InvertValue();
}

void TKESExprNodeNumericFunction::ComputeFromFloat(double x) {
    switch (FOperator) {
        case doCEIL: return FValue.SetAsInteger(CheckedInteger(std::ceil(x)));
        case doFLOOR: return FValue.SetAsInteger(CheckedInteger(std::floor(x)));
        case doSIGN: return FValue.SetAsInteger(static_cast<int>(x > 0) - static_cast<int>(x < 0));
        case doPOWER: return FValue.SetAsDouble(CheckedFloat(std::pow(x, Child(1).GetDataValue().AsDouble())));
        case doROUND: {
            if (FChildren.size() == 1)
                return FValue.SetAsInteger(CheckedInteger(RoundToDecimalPlaces(0, FRoundingMode, x)));
            const std::int32_t digits = Child(1).GetDataValue().AsInteger();
            return FValue.SetAsDouble(
                CheckedFloat(static_cast<double>(RoundToDecimalPlaces(digits, FRoundingMode, x))));
        }
        default: return FValue.SetAsDouble(CheckedFloat(ElementaryFunction(FOperator, x)));
    }
}

TKESAdvancedFieldType TKESExprNodeNumericFunction::GetDataType() const {
    switch (FOperator) {
        case doSUB: {
            const TKESAdvancedFieldType type = Child(0).GetDataType();
            const TKESBaseFieldType baseType = AdvancedFieldTypeToBaseFieldType(type);
            return NegatedFieldType(baseType) == baseType
                       ? type
                       : BaseFieldTypeToAdvancedFieldType(NegatedFieldType(baseType));
        }
        case doABS: {
            const TKESAdvancedFieldType type = Child(0).GetDataType();
            return IsStringFieldType(ValueTypeOf(type)) ? aftDouble : type;
        }
        case doSQR: return Child(0).GetDataType();
        case doCEIL:
        case doFLOOR:
        case doRAND:
        case doSIGN: return aftInteger;
        case doROUND: return FChildren.size() == 1 ? aftInteger : aftDouble;
        default: return aftDouble;
    }
}

}  // namespace kes
