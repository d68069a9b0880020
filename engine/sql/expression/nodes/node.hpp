#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/foundation/data_operator.hpp"
#include "engine/foundation/values/variant.hpp"
#include "engine/sql/expression/scope.hpp"

namespace kes {

class TKESExprNode;

/// Nodes are shared while the grammar tries its alternatives. In a finished tree each has one parent.
using TKESExprNodePtr = std::shared_ptr<TKESExprNode>;
using TKESExprNodeArray = std::vector<TKESExprNodePtr>;

enum class TKESTruth : std::uint8_t { False, True, Unknown };

constexpr TKESTruth TruthOf(bool holds) {
    return holds ? TKESTruth::True : TKESTruth::False;
}

/// A node of an expression tree: bound once, then evaluated for row after row.
///
/// A chain of one operator, such as a long OR, is one node with many children, so a tree is only as deep as its text is
/// nested, which the lexer limits. That makes recursion over a tree safe.
class TKESExprNode {
public:
    explicit TKESExprNode(TKESDataOperator op = doUNDEFINED, TKESExprNodeArray children = {})
        : FOperator(op), FChildren(std::move(children)) {}
    TKESExprNode(const TKESExprNode&) = delete;
    TKESExprNode& operator=(const TKESExprNode&) = delete;
    virtual ~TKESExprNode() = default;

    TKESDataOperator Operator() const { return FOperator; }
    const TKESExprNodeArray& Children() const { return FChildren; }
    TKESExprNode& Child(std::size_t number) const { return *FChildren[number]; }

    /// This node as one of that class, or null.
    template <class TNode>
    TNode* As() {
        return dynamic_cast<TNode*>(this);
    }

    /// Calls `visit` with this node and with every node below it.
    void ForEach(const auto& visit) {
        visit(*this);
        for (const TKESExprNodePtr& child : FChildren) child->ForEach(visit);
    }

    /// Whether `test` holds for this node or for one below it.
    bool Contains(const auto& test) {
        bool found = false;
        ForEach([&](TKESExprNode& node) { found = found || test(node); });
        return found;
    }

    /// Whether the same values of the children, or the same row, always give the same result.
    virtual bool IsRepeatable() const { return true; }

    /// Resolves the columns of the subtree and does whatever need not be done for each row.
    virtual void Bind(TKESScope& scope, TKESColumnUse use);

    /// The value for the current row. It lasts until the node is next evaluated or the row changes.
    virtual const TKESVariant& GetDataValue() = 0;
    /// The value as a condition.
    virtual TKESTruth Test();
    virtual bool IsNull() { return GetDataValue().IsNull(); }

    /// The type of a column that holds the values; by default the common type of the children.
    virtual TKESAdvancedFieldType GetDataType() const { return CommonType(FChildren); }
    /// The size of that column in characters, or 0 when its type has none. Asking makes the operands that meet in the
    /// column arrive in its type from then on.
    virtual int GetDataSize() { return 0; }
    /// How many characters the values can take as text.
    int GetDataSizeAsText();

protected:
    /// Raises 30283 when there is none.
    static TKESAdvancedFieldType CommonType(std::span<const TKESExprNodePtr> nodes);
    /// The size of the children's texts joined together.
    int ChildrenSizeAsText();

    const TKESDataOperator FOperator;
    TKESExprNodeArray FChildren;
    /// Where the node leaves what it computes.
    TKESVariant FValue;
};

/// A node that answers yes, no or unknown.
class TKESExprNodeCondition : public TKESExprNode {
public:
    using TKESExprNode::TKESExprNode;

    TKESTruth Test() override = 0;
    const TKESVariant& GetDataValue() final;
    TKESAdvancedFieldType GetDataType() const final { return aftBoolean; }
};

}  // namespace kes
