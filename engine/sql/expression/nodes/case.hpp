#pragma once

#include <span>

#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// A node whose value is that of one of its branches, which are its first children.
class TKESExprNodeChoice : public TKESExprNode {
public:
    TKESAdvancedFieldType GetDataType() const override { return CommonType(std::span(FChildren).first(FBranchCount)); }
    int GetDataSize() override;

protected:
    explicit TKESExprNodeChoice(TKESExprNodeArray branches)
        : TKESExprNode(doUNDEFINED, std::move(branches)), FBranchCount(FChildren.size()) {}

    const std::size_t FBranchCount;
};

/// COALESCE: the first argument that is not NULL.
class TKESExprNodeCoalesce : public TKESExprNodeChoice {
public:
    explicit TKESExprNodeCoalesce(TKESExprNodeArray arguments) : TKESExprNodeChoice(std::move(arguments)) {}

    const TKESVariant& GetDataValue() override;
};

/// CASE. With an input, a WHEN matches when it equals the input, without regard to letter case and NULL matching NULL.
/// Without one each WHEN is a condition, and an unknown one raises 30016.
class TKESExprNodeCase : public TKESExprNodeChoice {
public:
    /// There is a result for each WHEN, and one more when there is an ELSE. `input` may be null.
    TKESExprNodeCase(TKESExprNodePtr input, const TKESExprNodeArray& whens, TKESExprNodeArray results);

    const TKESVariant& GetDataValue() override;

private:
    /// The number of the first WHEN that matches, or the number of WHENs.
    std::size_t FindMatch();

    // The children are the results, then the WHENs, then the input.
    const std::size_t FWhenCount;
};

}  // namespace kes
