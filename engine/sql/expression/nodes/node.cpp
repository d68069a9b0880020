#include "engine/sql/expression/nodes/node.hpp"

#include <algorithm>
#include <limits>

#include "engine/foundation/exception.hpp"
#include "engine/sql/expression/text_size.hpp"

namespace kes {

void TKESExprNode::Bind(TKESScope& scope, TKESColumnUse use) {
    for (const TKESExprNodePtr& child : FChildren) child->Bind(scope, use);
}

TKESTruth TKESExprNode::Test() {
    const TKESVariant& value = GetDataValue();
    return value.IsNull() ? TKESTruth::Unknown : TruthOf(value.AsBoolean());
}

int TKESExprNode::GetDataSizeAsText() {
    return GetSizeAsText(GetDataType(), GetDataSize());
}

TKESAdvancedFieldType TKESExprNode::CommonType(std::span<const TKESExprNodePtr> nodes) {
    TKESAdvancedFieldType type = aftUnknown;
    for (const TKESExprNodePtr& node : nodes) {
        type = &node == nodes.data() ? node->GetDataType() : GetCompatibleAdvancedFieldType(type, node->GetDataType());
    }
    if (type == aftUnknown) throw EKESException(30283, "Cannot determine expression type");
    return type;
}

int TKESExprNode::ChildrenSizeAsText() {
    std::int64_t size = 0;
    for (const TKESExprNodePtr& child : FChildren) size += child->GetDataSizeAsText();
    return static_cast<int>(std::min<std::int64_t>(size, std::numeric_limits<int>::max()));
}

const TKESVariant& TKESExprNodeCondition::GetDataValue() {
    const TKESTruth truth = Test();
    FValue.Clear(bftLogical);
    if (truth != TKESTruth::Unknown) FValue.SetAsBoolean(truth == TKESTruth::True);
    return FValue;
}

}  // namespace kes
