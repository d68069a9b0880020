#include "engine/sql/statements/select_parser.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/from_parser.hpp"
#include "engine/sql/statements/sql_context.hpp"
#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"

namespace kes {
namespace {

std::int64_t ParseRowCount(TKESLexer& lexer, int code) {
    if (lexer.At(tktParameter)) return lexer.TakeToken().ParamValue->AsInt64();
    const auto count = platform::TryStrToInt64(lexer.GetCurrentToken().Text);
    Require(lexer, lexer.At(tktInt) && count, code, "Integer");
    lexer.TakeToken();
    return *count;
}

TKESSelectListItem ParseSelectListItem(TKESLexer& lexer, TKESSQLContext& context) {
    TKESSelectListItem item;
    TKESExpression value = TKESExpression::ParseForValueExpression(lexer, &context);
    if (value.IsEmpty()) lexer.RaiseMissing(30160, "Expression");
    item.Column = value.GetFieldInfo();
    if (item.IsExpression()) item.ValueExpr = std::move(value);
    if (lexer.Accept(rwAS)) Require(lexer, IsName(lexer.GetCurrentToken()), 30162, "Field pseudonym");
    if (IsName(lexer.GetCurrentToken())) item.Pseudonym = TakeText(lexer);
    return item;
}

TKESIntoClause ParseInto(TKESLexer& lexer) {
    TKESIntoClause into;
    into.Table.InMemory = lexer.Accept(rwMEMORY);
    into.Immediate = into.Table.InMemory && lexer.Accept(rwIMMEDIATE);
    into.Table.TableName = ParseTableNamePart(lexer, 30165);
    if (lexer.Accept(tktDot)) {
        into.Table.DatabaseName = std::exchange(into.Table.TableName, ParseTableNameAfterDatabase(lexer, 30166));
    }
    return into;
}

std::vector<TKESColumnName> ParseFieldList(TKESLexer& lexer, TKESSQLContext& context) {
    std::vector<TKESColumnName> fields;
    do {
        if (!fields.empty()) {
            lexer.RequireToken(30161);
            if (!IsNameOrWord(lexer.GetCurrentToken())) lexer.RaiseUnexpectedToken(10410);
        }
        const int start = lexer.GetCurrentTokenNo();
        auto field = TKESExpression::ParseForValueExpression(lexer, &context).GetFieldInfo();
        if (!field) {
            lexer.SetCurrentTokenNo(start);
            lexer.Raise(10409, platform::Format("Field name expected, but expression '%s...' found",
                                                lexer.GetCurrentToken().Text));
        }
        fields.push_back(std::move(*field));
    } while (lexer.Accept(tktComma));
    return fields;
}

bool AtSortColumn(const TKESLexer& lexer) {
    return IsNameOrWord(lexer.GetCurrentToken()) || lexer.At(tktParameter) || lexer.At(tktInt);
}

TKESSortSpecification ParseSortSpecification(TKESLexer& lexer) {
    TKESSortSpecification spec;
    Require(lexer, AtSortColumn(lexer), 30187, "Field name");
    spec.Column.FieldName = TakeText(lexer);
    if (lexer.Accept(tktDot)) {
        lexer.RequireToken(30161);
        if (!AtSortColumn(lexer)) lexer.RaiseUnexpectedToken(30186);
        spec.Column.TableName = std::exchange(spec.Column.FieldName, TakeText(lexer));
    }
    spec.Descending = !lexer.Accept(rwASC) && lexer.Accept(rwDESC);
    return spec;
}

std::vector<TKESSortSpecification> ParseOrderBy(TKESLexer& lexer) {
    if (!lexer.Accept(rwORDER)) return {};
    lexer.Expect(rwBY, 30188);
    std::vector<TKESSortSpecification> specs = {ParseSortSpecification(lexer)};
    while (lexer.Accept(tktComma)) {
        lexer.RequireToken(30161);
        if (!AtSortColumn(lexer)) lexer.RaiseUnexpectedToken(30189);
        specs.push_back(ParseSortSpecification(lexer));
    }
    return specs;
}

///     expression := term {(UNION | EXCEPT | MINUS) options term} [ORDER BY ...]
///     term       := primary {INTERSECT options primary}
///     primary    := ( expression ) | SELECT ...
class TQueryExpressionParser {
public:
    TQueryExpressionParser(TKESLexer& lexer, TKESSQLContext& context) : LLexer(lexer), LContext(context) {}

    TKESQueryExprNode ParseExpression() {
        const auto nesting = LLexer.Nest();
        TKESQueryExprNode node = ParseTerm();
        while (LLexer.At(rwUNION) || LLexer.At(rwEXCEPT) || LLexer.At(rwMINUS)) {
            AddNode(node, LLexer.TakeToken().Is(rwUNION) ? autUnion : autExcept);
            node.Right = AsOperand(ParseTerm());
        }

        if (LLexer.At(rwORDER) && !LLastSelect) {
            // Without TOP the SELECT itself can sort, and then also by columns that it does not show.
            const bool isSortedBySelect = node.SelectCommand && node.SelectCommand->TopRowCount < 0;
            (isSortedBySelect ? node.SelectCommand->OrderBySpecs : node.OrderBySpecs) = ParseOrderBy(LLexer);
        } else if (!node.SelectCommand && LLastSelect) {
            node.OrderBySpecs = std::exchange(LLastSelect->OrderBySpecs, {});
        }
        return node;
    }

private:
    TKESQueryExprNode ParseTerm() {
        TKESQueryExprNode node = ParsePrimary();
        while (LLexer.Accept(rwINTERSECT)) {
            AddNode(node, autIntersect);
            node.Right = AsOperand(ParsePrimary());
        }
        return node;
    }

    TKESQueryExprNode ParsePrimary() {
        if (LLexer.Accept(tktLeftParenthesis)) {
            TKESQueryExprNode node = ParseExpression();
            LLexer.Expect(tktRightParenthesis, 30194);
            LLastSelect = nullptr;
            return node;
        }
        if (!LLexer.At(rwSELECT)) LLexer.RaiseExpected(30194, "SELECT");
        TKESQueryExprNode node = {.SelectCommand = std::make_unique<TKESSQLSelect>(ParseSelect(LLexer, LContext))};
        LLastSelect = node.SelectCommand.get();
        return node;
    }

    /// Makes `node` the left operand of a new operation in its place, and reads the operation's options.
    void AddNode(TKESQueryExprNode& node, TKESUnionType type) {
        node = {.UnionType = type, .Left = AsOperand(std::move(node))};
        node.All = LLexer.Accept(rwALL);
        node.Corresponding = LLexer.Accept(rwCORRESPONDING);
        if (node.Corresponding && LLexer.Accept(rwBY)) {
            LLexer.Expect(tktLeftParenthesis, 30193);
            node.CorrespondingFields = ParseNameList(LLexer);
            LLexer.Expect(tktRightParenthesis, 30193);
        }
    }

    static std::unique_ptr<TKESQueryExprNode> AsOperand(TKESQueryExprNode node) {
        if (node.SelectCommand && node.SelectCommand->Into) {
            throw EKESException(20272,
                                "UNION subselect cannot contain INTO caluse. "
                                "Use SELECT * INTO table FROM (select ... union select ...) instead");
        }
        return std::make_unique<TKESQueryExprNode>(std::move(node));
    }

    TKESLexer& LLexer;
    TKESSQLContext& LContext;
    /// The SELECT that was read last, unless a parenthesis has closed behind it.
    TKESSQLSelect* LLastSelect = nullptr;
};

}  // namespace

TKESQueryExprNode ParseQueryExpression(TKESLexer& lexer, TKESSQLContext& context) {
    return TQueryExpressionParser(lexer, context).ParseExpression();
}

TKESSQLSelect ParseSelect(TKESLexer& lexer, TKESSQLContext& context) {
    TKESSQLSelect select;
    if (!lexer.Accept(rwSELECT)) lexer.RaiseMissing(30156, "SQL token");
    select.Distinct = !lexer.Accept(rwALL) && lexer.Accept(rwDISTINCT);
    if (lexer.Accept(rwTOP)) {
        select.TopRowCount = ParseRowCount(lexer, 30158);
        if (lexer.Accept(tktComma)) select.FirstRowNo = ParseRowCount(lexer, 30159);
    }
    if (!lexer.Accept("*")) {
        do {
            select.SelectList.push_back(ParseSelectListItem(lexer, context));
        } while (lexer.Accept(tktComma));
    }
    if (lexer.Accept(rwINTO)) select.Into = ParseInto(lexer);
    ParseSelectFrom(lexer, context, select);
    return select;
}

void ParseSelectFrom(TKESLexer& lexer, TKESSQLContext& context, TKESSQLSelect& select) {
    select.FromTables = ParseFromClause(lexer, context);
    ParseSelectWhere(lexer, context, select);
}

void ParseSelectWhere(TKESLexer& lexer, TKESSQLContext& context, TKESSQLSelect& select) {
    if (lexer.Accept(rwWHERE)) select.SearchCondition = TKESExpression::ParseForBooleanExpression(lexer, &context);
    if (lexer.Accept(rwGROUP)) {
        lexer.Expect(rwBY, 30185);
        select.GroupByFields = ParseFieldList(lexer, context);
    }
    if (lexer.Accept(rwHAVING)) select.HavingCondition = TKESExpression::ParseForBooleanExpression(lexer, &context);
    select.OrderBySpecs = ParseOrderBy(lexer);
}

}  // namespace kes
