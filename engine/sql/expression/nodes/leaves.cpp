#include "engine/sql/expression/nodes/leaves.hpp"

#include <algorithm>

#include "engine/codecs/crypto/string_format.hpp"

namespace kes {

int TKESExprNodeConst::GetDataSize() {
    return std::max(FValue.StrLen(), 0);
}

TKESExprNodeBlob::TKESExprNodeBlob(std::string_view base64) : TKESExprNode(doMIMETOBIN) {
    FValue.SetAsAnsiString(platform::AnsiOf(TStringFormat_MIME64().ToStr(base64)));
}

const TKESVariant& TKESExprNodeRowNum::GetDataValue() {
    FValue.SetAsInteger(static_cast<std::int32_t>(++FRowNumValue));
    return FValue;
}

const TKESVariant* ConstantOf(TKESExprNode& node) {
    return node.As<TKESExprNodeConst>() ? &node.GetDataValue() : nullptr;
}

bool IsNegatedConstant(TKESExprNode& node) {
    const TKESVariant* const constant = node.Operator() == doSUB ? ConstantOf(node.Child(0)) : nullptr;
    return constant && !constant->IsNull() && constant->IsNumericDataType() && constant->AsExtended() >= 0;
}

}  // namespace kes
