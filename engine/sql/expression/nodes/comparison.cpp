#include "engine/sql/expression/nodes/comparison.hpp"

#include "engine/sql/expression/nodes/leaves.hpp"

namespace kes {
namespace {

constexpr TKESCompareOptions IgnoringCase = {.TrueFalseNullLogic = true, .CaseInsensitive = true};

}  // namespace

void TKESExprNodeComparison::Bind(TKESScope& scope, TKESColumnUse use) {
    TKESExprNode::Bind(scope, use);
    PrepareConstant(FChildren[0], Child(1));
    PrepareConstant(FChildren[1], Child(0));
}

// A constant that is compared with a column is converted now, and not for every row.
void TKESExprNodeComparison::PrepareConstant(TKESExprNodePtr& operand, TKESExprNode& otherOperand) const {
    const TKESVariant* const constant = ConstantOf(*operand);
    if (constant == nullptr || !otherOperand.As<TKESExprNodeField>()) return;

    const TKESAdvancedFieldType fieldType = otherOperand.GetDataType();
    const TKESBaseFieldType valueType = ValueTypeOf(fieldType);
    TKESVariant prepared = *constant;
    // The column cannot hold what the code page lacks, so the constant loses it as a stored value would have.
    if (IsStringAdvancedFieldType(fieldType) && IsAnsiStringFieldType(valueType) && prepared.IsWideStringDataType()) {
        prepared.Cast(bftVarchar);
    } else if (!FOptions.PartialKey &&
               GetCompatibleBaseFieldType(valueType, prepared.DataType(), TKESPreferredType::DateTime) == valueType &&
               GetCompatibleBaseFieldType(prepared.DataType(), valueType, TKESPreferredType::DateTime) == valueType) {
        prepared.SetDataType(valueType);
    }
    // One that does not convert stays as it is, and raises when a row is compared with it.
    if (!prepared.IsNull()) operand = std::make_shared<TKESExprNodeConst>(prepared);
}

TKESTruth TKESExprNodeComparison::Test() {
    const TKESVariant& left = Child(0).GetDataValue();
    return TruthOf(Satisfies(left.Compare(Child(1).GetDataValue(), FOptions), FOperator));
}

TKESTruth TKESExprNodeBetween::Test() {
    const TKESVariant& value = Child(0).GetDataValue();
    const TKESVariant& lower = Child(1).GetDataValue();
    const TKESVariant& upper = Child(2).GetDataValue();
    if (value.IsNull() || lower.IsNull() || upper.IsNull()) return TKESTruth::Unknown;
    return TruthOf(Satisfies(value.Compare(lower, IgnoringCase), doGE) &&
                   Satisfies(value.Compare(upper, IgnoringCase), doLE));
}

void TKESExprNodeInList::Bind(TKESScope& scope, TKESColumnUse use) {
    TKESExprNode::Bind(scope, use);
    TKESValueSet constants(IgnoringCase.CaseInsensitive);
    for (const TKESExprNodePtr& item : Items()) {
        const bool isConstant = ConstantOf(*item) || IsNegatedConstant(*item);
        if (!isConstant || item->GetDataType() != Child(1).GetDataType()) return;
        constants.Add(item->GetDataValue());
    }
    FConstants = std::move(constants);
}

TKESTruth TKESExprNodeInList::Test() {
    const TKESVariant& value = Child(0).GetDataValue();
    if (value.IsNull()) return TKESTruth::Unknown;
    // An item may fail to become a date, which is no error when one before it matches.
    if (FConstants && !value.IsDateTimeDataType()) return TruthOf(FConstants->Holds(value, doEQ, qANY));
    for (const TKESExprNodePtr& item : Items()) {
        if (value.Compare(item->GetDataValue(), IgnoringCase) == cmprEqual) return TKESTruth::True;
    }
    return TKESTruth::False;
}

}  // namespace kes
