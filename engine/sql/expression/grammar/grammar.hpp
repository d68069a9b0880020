#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/base_expression.hpp"
#include "engine/sql/expression/nodes/node.hpp"
#include "engine/sql/expression/nodes/subqueries.hpp"
#include "engine/sql/expression/statement_context.hpp"
#include "engine/sql/lexer/lexer.hpp"

namespace kes {

/// Parses one expression from the lexer's current token on.
///
/// The dialect has separate paths for numbers, texts and dates, which are tried in turn. A production gives a node and
/// leaves the lexer behind what it used, or gives null and leaves the lexer where it was. It raises only where a
/// keyword has settled what must follow. Everything that nests is an operand, and the operand at a token is parsed
/// once and remembered, so the time is linear in the text however often the paths are tried.
class TKESGrammar {
public:
    /// Without a context a subquery and LASTAUTOINC raise 30066. The options are those of a dataset filter.
    TKESGrammar(TKESLexer& lexer, TKESStatementContext* context, TKESMatchOptions options = {})
        : LLexer(lexer), LContext(context), FOptions(options) {}

    /// A boolean expression that must be there: raises 30118 at the end of the command and 30066 for anything else.
    TKESExprNodePtr Condition();
    TKESExprNodePtr ValueExpression();

private:
    using TProduction = TKESExprNodePtr (TKESGrammar::*)();

    /// Decides on which paths an operand may stand.
    enum class TOperandKind : std::uint8_t { Primary, NumericFunction, StringFunction, DatePrimary, DateLiteral };

    struct TOperand {
        /// Null when no operand begins at the token.
        TKESExprNodePtr Node;
        TOperandKind Kind = TOperandKind::Primary;
        /// Set when the operand is a subquery, in any number of parentheses.
        TKESSubqueryPtr Subquery;
        int EndTokenNo = 0;
    };

    /// Runs `production`, and takes the lexer back when it gives null.
    TKESExprNodePtr Attempt(const auto& production) {
        const int start = LLexer.GetCurrentTokenNo();
        TKESExprNodePtr node = production();
        if (!node) LLexer.SetCurrentTokenNo(start);
        return node;
    }
    /// Raises `code` with "`what` expected, but ..." when `production` gives null.
    TKESExprNodePtr Required(TProduction production, int code, std::string_view what);

    // conditions.cpp
    TKESExprNodePtr BooleanExpression();
    TKESExprNodePtr Connective(TReservedWord word, TKESDataOperator op, TProduction operand, int code);
    TKESExprNodePtr AndTerm();
    TKESExprNodePtr NotFactor();
    TKESExprNodePtr BooleanTest();
    TKESExprNodePtr BooleanPrimary();
    TKESExprNodePtr ParenthesisedCondition();
    TKESExprNodePtr Exists();
    TKESExprNodePtr RowValue();
    TKESExprNodePtr Predicate(const TKESExprNodePtr& left);
    TKESExprNodePtr Comparison(TKESDataOperator op, TKESExprNodePtr left);
    TKESExprNodePtr Like(const TKESExprNodePtr& value);
    TKESExprNodePtr Between(const TKESExprNodePtr& value);
    TKESExprNodePtr In(const TKESExprNodePtr& value);

    // values.cpp
    TKESExprNodePtr ArithmeticExpression();
    TKESExprNodePtr Term(bool negated);
    TKESExprNodePtr SignedFactor();
    TKESExprNodePtr DateExpression();
    TKESExprNodePtr DateSummand(bool negated);
    TKESExprNodePtr StringExpression();
    TKESExprNodePtr Concatenation(bool plusJoins);
    TKESExprNodePtr BooleanLiteral();
    TKESExprNodePtr NullLiteral();
    TKESExprNodePtr MimeToBin();

    // operands.cpp
    const TOperand& PeekOperand();
    TKESExprNodePtr TakeOperand(std::initializer_list<TOperandKind> kinds);
    /// Null when no subquery begins at the current token.
    TKESSubqueryPtr TakeSubquery();
    TOperand ParseOperand();
    TOperand Literal();
    TOperand DateLiteral();
    TOperand Subquery();
    TOperand Parenthesised();
    TKESExprNodePtr Field();
    TKESExprNodePtr Coalesce();
    TKESExprNodePtr Case();
    TKESExprNodePtr Cast();
    TKESStatementContext& Context();

    // functions.cpp
    TOperand Function();
    /// Raises `code` when `production` gives null.
    TKESExprNodePtr Argument(TProduction production, int code, std::string_view function);
    TKESExprNodePtr Aggregate(TKESDataOperator function, std::string_view name);
    TKESExprNodePtr OfOneNumber(TKESDataOperator function, std::string_view name);
    TKESExprNodePtr Power();
    TKESExprNodePtr Round();
    TKESExprNodePtr Position();
    TKESExprNodePtr Length();
    TKESExprNodePtr Extract();
    TKESExprNodePtr LastAutoinc();
    TKESExprNodePtr OfOneString(TKESDataOperator function, std::string_view name);
    TKESExprNodePtr Substring();
    TKESExprNodePtr ToString();
    TKESExprNodePtr ToDate();
    std::string_view DateMask(int code);
    [[noreturn]] void RaiseArgumentExpected(int code, std::string_view function) const;
    [[noreturn]] void RaiseStringArgumentExpected(int code, std::string_view function) const;

    TKESLexer& LLexer;
    TKESStatementContext* const LContext;
    const TKESMatchOptions FOptions;
    /// By the number of their first token.
    std::unordered_map<int, TOperand> FOperands;
};

}  // namespace kes
