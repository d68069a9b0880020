#include "engine/sql/expression/nodes/case.hpp"

#include <algorithm>

#include "engine/sql/expression/nodes/cast.hpp"

namespace kes {

int TKESExprNodeChoice::GetDataSize() {
    const std::span<TKESExprNodePtr> branches = std::span(FChildren).first(FBranchCount);
    ConvertOperands(branches, GetDataType());
    int size = 0;
    for (const TKESExprNodePtr& branch : branches) size = std::max(size, branch->GetDataSizeAsText());
    return IsStringAdvancedFieldType(GetDataType()) ? size : 0;
}

const TKESVariant& TKESExprNodeCoalesce::GetDataValue() {
    for (const TKESExprNodePtr& argument : std::span(FChildren).first(FBranchCount - 1)) {
        if (const TKESVariant& value = argument->GetDataValue(); !value.IsNull()) return value;
    }
    return FChildren.back()->GetDataValue();
}

TKESExprNodeCase::TKESExprNodeCase(TKESExprNodePtr input, const TKESExprNodeArray& whens, TKESExprNodeArray results)
    : TKESExprNodeChoice(std::move(results)), FWhenCount(whens.size()) {
    FChildren.insert(FChildren.end(), whens.begin(), whens.end());
    if (input) FChildren.push_back(std::move(input));
}

const TKESVariant& TKESExprNodeCase::GetDataValue() {
    const std::size_t match = FindMatch();
    return match < FBranchCount ? Child(match).GetDataValue() : FValue;
}

std::size_t TKESExprNodeCase::FindMatch() {
    const bool hasInput = FChildren.size() > FBranchCount + FWhenCount;
    const TKESVariant* const input = hasInput ? &FChildren.back()->GetDataValue() : nullptr;
    for (std::size_t i = 0; i < FWhenCount; ++i) {
        const TKESVariant& when = Child(FBranchCount + i).GetDataValue();
        if (input ? input->Compare(when, {.CaseInsensitive = true}) == cmprEqual : when.AsBoolean()) return i;
    }
    return FWhenCount;
}

}  // namespace kes
