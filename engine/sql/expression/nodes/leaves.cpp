#include "engine/sql/expression/nodes/leaves.hpp"

#include <algorithm>

#include "engine/codecs/crypto/string_format.hpp"
#include "engine/foundation/exception.hpp"

namespace kes {

int TKESExprNodeConst::GetDataSize() {
    return std::max(FValue.StrLen(), 0);
}

TKESExprNodeBlob::TKESExprNodeBlob(std::string_view base64)
    : TKESExprNode(doMIMETOBIN), FBytes(TStringFormat_MIME64().ToStr(base64)) {
    // Cut at its first zero, the text would compare, group and sort as another value.
    if (std::ranges::find(FBytes, std::byte{0}) == FBytes.end()) FValue.SetAsAnsiString(platform::AnsiOf(FBytes));
}

const TKESVariant& TKESExprNodeBlob::GetDataValue() {
    if (!FValue.IsNull() || FBytes.empty()) return FValue;
    throw EKESException(30510,
                        "MimeToBin() gives %d bytes with a zero among them, which no text can hold: they can be stored "
                        "only in a BLOB, memo or BYTES column",
                        FBytes.size());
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
