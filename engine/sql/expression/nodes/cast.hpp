#pragma once

#include <span>

#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// CAST. A text is cut to the size, silently, or to DefaultTextSize without one. NULL stays NULL.
class TKESExprNodeCast : public TKESExprNode {
public:
    /// `size` may be null.
    TKESExprNodeCast(TKESExprNodePtr operand, TKESAdvancedFieldType castType, TKESExprNodePtr size = nullptr);

    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override { return FCastType; }
    int GetDataSize() override;

private:
    bool HasSize() const { return FChildren.size() > 1; }

    const TKESAdvancedFieldType FCastType;
};

/// Puts a CAST to `type` over each operand that has another type and is no CAST itself.
void ConvertOperands(std::span<TKESExprNodePtr> operands, TKESAdvancedFieldType type);

}  // namespace kes
