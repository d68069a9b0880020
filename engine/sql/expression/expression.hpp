#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/foundation/values/variant.hpp"
#include "engine/sql/expression/key_conditions.hpp"
#include "engine/sql/expression/scope.hpp"
#include "engine/sql/expression/statement_context.hpp"
#include "engine/sql/expression/text_size.hpp"

namespace kes {

class TKESExprNode;
class TKESExprNodeAggregated;
enum class TKESTruth : std::uint8_t;
class TKESLexer;

/// A parsed expression. It is parsed, then bound once to the columns that it names, then evaluated for row after row.
/// It refers to neither the lexer nor the scope afterwards.
class TKESExpression {
public:
    /// An empty expression.
    TKESExpression() = default;
    /// Takes a tree over; null makes an empty expression.
    explicit TKESExpression(std::shared_ptr<TKESExprNode> root);
    TKESExpression(TKESExpression&&) noexcept = default;
    TKESExpression& operator=(TKESExpression&&) noexcept = default;

    // The parsers leave the lexer on the first token that they did not use. Without a context there are no subqueries.

    /// Raises 30118 at the end of the command and 30066 when no condition begins at the current token.
    static TKESExpression ParseForBooleanExpression(TKESLexer& lexer, TKESStatementContext* context);
    /// Raises 30136 at the end of the command. Empty, with the lexer unmoved, when no value begins at the current
    /// token.
    static TKESExpression ParseForValueExpression(TKESLexer& lexer, TKESStatementContext* context);

    bool IsEmpty() const { return !FRootExprNode; }
    /// The name when the expression is one column reference and nothing else; "t.*" has the field name "*".
    std::optional<TKESColumnName> GetFieldInfo() const;
    /// The two names when the expression is "column = column".
    std::optional<std::pair<TKESColumnName, TKESColumnName>> GetFieldEquality() const;
    /// After Bind: whether it looks a field of `cursor` up by a value of an outer query, as x.a = t.b + 1 does.
    bool IsOuterLookupIn(const TKESCursor& cursor) const;
    /// After Bind: what evaluating it involves, with the columns that `isAccepted` takes as parts of integer sums.
    TKESComputation GetComputation(const std::function<bool(const TKESColumn&)>& isAccepted) const;
    /// After Bind: the two sides when it is "value = value", which share its nodes.
    std::optional<std::pair<TKESExpression, TKESExpression>> GetEqualityOperands() const;
    /// Whether it holds an aggregate outside its subqueries.
    bool IsAggregated() const { return !FAggregates.empty(); }
    /// Whether it is COUNT(*) and nothing else.
    bool IsAggregatedCountAll() const;
    /// Whether a row always gives the same value: there is no subquery, ROWNUM, RAND, LASTAUTOINC or current time in
    /// it.
    bool IsRepeatable() const { return FIsRepeatable; }

    /// The operands of its ANDs at any depth, or the expression itself, unbound as it is; none when it is empty.
    std::vector<TKESExpression> SplitConjuncts() &&;
    /// Makes this "this AND other". Either may be empty, and both may be bound already.
    void AddAndMoveNodesFromExpression(TKESExpression other);

    /// Resolves every column and plans every subquery, from left to right.
    void Bind(TKESScope& scope);

    // Everything below needs a bound expression that is not empty.

    /// The type and the size (in characters) of a result column that holds every value of the expression.
    TKESAdvancedFieldType GetDataType() const;
    int GetDataSize();

    /// The value for the current row, valid until the next evaluation or until the row changes.
    const TKESVariant& GetValue();
    /// GetValue as it is to be stored in a column of that type: for a large object or a column of bytes, the result of
    /// MIMETOBIN is no text but a bftBlob of all its bytes.
    const TKESVariant& GetValueFor(TKESBaseFieldType columnType);
    /// Whether the condition holds; NULL does not.
    bool GetResult();
    /// How many operands its top AND has, or 1 when it is no AND; 0 for an empty one.
    std::size_t ConjunctCount() const;
    /// One of those operands, or the whole expression when it is no AND. Testing them in order until one is false, and
    /// taking a NULL for false in the end, gives GetResult.
    TKESTruth TestConjunct(std::size_t conjunctNo);

    /// Starts a group in every aggregate.
    void Init();
    /// Adds the current row to every aggregate.
    void Accumulate();
    /// Gives a COUNT(*) its result without the rows.
    void SetCountAll(std::int64_t recordCount);

private:
    friend class TKESCursorExpression;

    std::shared_ptr<TKESExprNode> FRootExprNode;
    /// Nodes of the tree.
    std::vector<TKESExprNodeAggregated*> FAggregates;
    bool FIsRepeatable = true;
    TKESVariant FStoredValue;
};

}  // namespace kes
