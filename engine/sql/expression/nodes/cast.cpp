#include "engine/sql/expression/nodes/cast.hpp"

#include "engine/sql/expression/nodes/leaves.hpp"
#include "engine/sql/expression/nodes/text_reader.hpp"
#include "engine/sql/expression/text_size.hpp"

namespace kes {

TKESExprNodeCast::TKESExprNodeCast(TKESExprNodePtr operand, TKESAdvancedFieldType castType, TKESExprNodePtr size)
    : TKESExprNode(doCAST, {std::move(operand)}), FCastType(castType) {
    if (size) FChildren.push_back(std::move(size));
}

const TKESVariant& TKESExprNodeCast::GetDataValue() {
    FValue.Link(Child(0).GetDataValue());
    FValue.Cast(ValueTypeOf(FCastType));
    if (IsStringAdvancedFieldType(FCastType) && !FValue.IsNull()) {
        const int size = HasSize() ? Child(1).GetDataValue().AsInteger() : DefaultTextSize;
        if (FValue.StrLen() > size) AssignSubstring(FValue, FValue, 0, size);
    }
    return FValue;
}

int TKESExprNodeCast::GetDataSize() {
    if (!IsStringAdvancedFieldType(FCastType)) return 0;
    if (!HasSize()) return Child(0).GetDataSizeAsText();
    // No row has been read yet.
    const bool needsRow =
        Child(1).Contains([](TKESExprNode& node) { return node.As<TKESExprNodeField>() || !node.IsRepeatable(); });
    return needsRow ? Child(0).GetDataSizeAsText() : Child(1).GetDataValue().AsInteger();
}

void ConvertOperands(std::span<TKESExprNodePtr> operands, TKESAdvancedFieldType type) {
    for (TKESExprNodePtr& operand : operands) {
        if (operand->Operator() != doCAST && operand->GetDataType() != type)
            operand = std::make_shared<TKESExprNodeCast>(operand, type);
    }
}

}  // namespace kes
