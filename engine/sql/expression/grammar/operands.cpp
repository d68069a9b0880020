#include <algorithm>
#include <limits>

#include "engine/foundation/exception.hpp"
#include "engine/sql/expression/grammar/grammar.hpp"
#include "engine/sql/expression/nodes/case.hpp"
#include "engine/sql/expression/nodes/cast.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"

//     primary      = literal | name ["." token] | aggregate | subquery | "(" value-expression ")"
//                  | COALESCE "(" value-expression {[","] value-expression} ")"
//                  | CASE value-expression {WHEN value-expression THEN value-expression} [ELSE value-expression] END
//                  | CASE {WHEN boolean-expression THEN value-expression} [ELSE value-expression] END
//                  | CAST "(" value-expression ["," | AS] type ["(" arithmetic ")"] ")"
//     date-primary = date-function | parameter of a date or time | (DATE | TIME | TIMESTAMP) string
//     subquery     = SELECT ... | "(" subquery ")"

namespace kes {
namespace {

struct TDateLiteralForm {
    TReservedWord Word;
    std::string_view Name;
    std::string_view Shape;
    std::optional<platform::TDateTime> (*Parse)(std::string_view text);
    void (TKESVariant::*Store)(platform::TDateTime moment);
    int MissingTextCode;
    int BadTextCode;
};

constexpr TDateLiteralForm DateLiteralForms[] = {
    {rwDATE, "Date", "YYYY-MM-DD", SQLStrToDate, &TKESVariant::SetAsTDate, 20283, 20284},
    {rwTIME, "Time", "HH:MM:SS", SQLStrToTime, &TKESVariant::SetAsTTime, 20285, 20286},
    {rwTIMESTAMP, "Timestamp", "YYYY-MM-DD HH:MM:SS", SQLStrToDateTime, &TKESVariant::SetAsTDateTime, 20287, 20288},
};

/// Nothing for a moment that does not exist, as for a text of another shape.
std::optional<platform::TDateTime> TryParse(const TDateLiteralForm& form, std::string_view text) {
    try {
        return form.Parse(text);
    } catch (const platform::EConvertError&) {
        return std::nullopt;
    }
}

TKESVariant ValueOfLiteral(const TToken& token) {
    TKESVariant value(token.Is(tktInt) ? bftSignedInt64 : token.Is(tktFloat) ? bftDouble : bftUnknown);
    value.SetAsString(token.Text);
    if (token.Is(tktInt) && value.AsInt64() < std::numeric_limits<std::int32_t>::max()) value.Cast(bftSignedInt32);
    return value;
}

}  // namespace

const TKESGrammar::TOperand& TKESGrammar::PeekOperand() {
    const int start = LLexer.GetCurrentTokenNo();
    if (const auto known = FOperands.find(start); known != FOperands.end()) return known->second;
    TOperand operand = ParseOperand();
    operand.EndTokenNo = LLexer.GetCurrentTokenNo();
    LLexer.SetCurrentTokenNo(start);
    return FOperands[start] = std::move(operand);
}

TKESExprNodePtr TKESGrammar::TakeOperand(std::initializer_list<TOperandKind> kinds) {
    const TOperand& operand = PeekOperand();
    if (!operand.Node || std::ranges::find(kinds, operand.Kind) == kinds.end()) return nullptr;
    LLexer.SetCurrentTokenNo(operand.EndTokenNo);
    return operand.Node;
}

TKESSubqueryPtr TKESGrammar::TakeSubquery() {
    if (!LLexer.At(rwSELECT) && !LLexer.At(tktLeftParenthesis)) return nullptr;
    const TOperand& operand = PeekOperand();
    if (operand.Subquery) LLexer.SetCurrentTokenNo(operand.EndTokenNo);
    return operand.Subquery;
}

TKESGrammar::TOperand TKESGrammar::ParseOperand() {
    const TToken& token = LLexer.GetCurrentToken();
    if (token.IsIdentifier()) return {Field()};
    if (!token.Is(tktReservedWord) && !token.Is(tktLeftParenthesis)) return Literal();

    const auto level = LLexer.Nest();
    if (token.Is(tktLeftParenthesis)) return Parenthesised();
    switch (token.ReservedWord) {
        case rwSELECT: return Subquery();
        case rwDATE:
        case rwTIME:
        case rwTIMESTAMP: return DateLiteral();
        case rwCOALESCE: return {Coalesce()};
        case rwCASE: return {Case()};
        case rwCAST: return {Cast()};
        default: return Function();
    }
}

TKESGrammar::TOperand TKESGrammar::Literal() {
    const TToken& token = LLexer.TakeToken();
    if (token.Is(tktInt) || token.Is(tktFloat) || token.Is(tktQuotedString))
        return {std::make_shared<TKESExprNodeConst>(ValueOfLiteral(token))};
    if (!token.ParamValue) return {};
    const TKESVariant& value = *token.ParamValue;
    if (value.IsDateTimeDataType()) return {std::make_shared<TKESExprNodeConst>(value), TOperandKind::DatePrimary};
    if (!value.IsNumericDataType() && !value.IsStringDataType() && !value.IsBlobDataType()) return {};
    return {std::make_shared<TKESExprNodeConst>(value)};
}

TKESGrammar::TOperand TKESGrammar::DateLiteral() {
    const TDateLiteralForm& form =
        *std::ranges::find(DateLiteralForms, LLexer.TakeToken().ReservedWord, &TDateLiteralForm::Word);
    const TToken& token = LLexer.GetCurrentToken();
    if (!token.Is(tktQuotedString)) {
        LLexer.Raise(form.MissingTextCode,
                     platform::Format(R"(%s string expected "%s", but found "%s")", form.Name, form.Shape, token.Text));
    }
    const auto moment = TryParse(form, token.Text);
    if (!moment) LLexer.RaiseExpected(form.BadTextCode, form.Shape);
    LLexer.TakeToken();
    TKESVariant value;
    (value.*form.Store)(*moment);
    return {std::make_shared<TKESExprNodeConst>(value), TOperandKind::DateLiteral};
}

TKESGrammar::TOperand TKESGrammar::Subquery() {
    const TKESSubqueryPtr subquery = Context().ParseSubquery(LLexer);
    return {.Node = std::make_shared<TKESExprNodeSubquery>(subquery, false), .Subquery = subquery};
}

TKESGrammar::TOperand TKESGrammar::Parenthesised() {
    LLexer.TakeToken();
    const TOperand& first = PeekOperand();
    TKESExprNodePtr node = ValueExpression();
    const bool isFirstAlone = LLexer.GetCurrentTokenNo() == first.EndTokenNo;
    if (!node || !LLexer.Accept(tktRightParenthesis)) return {};
    return {.Node = std::move(node), .Subquery = isFirstAlone ? first.Subquery : nullptr};
}

TKESExprNodePtr TKESGrammar::Field() {
    TKESColumnName name = {.FieldName = LLexer.TakeToken().Text};
    if (LLexer.Accept(tktDot)) {
        if (LLexer.AtEnd()) return nullptr;
        name.TableName = std::exchange(name.FieldName, LLexer.TakeToken().Text);
    }
    return LLexer.At(tktLeftParenthesis) ? nullptr : std::make_shared<TKESExprNodeField>(std::move(name));
}

TKESExprNodePtr TKESGrammar::Coalesce() {
    LLexer.TakeToken();
    LLexer.Expect(tktLeftParenthesis, 20275);
    if (LLexer.At(tktRightParenthesis)) LLexer.Raise(20276, "COALESCE arguments are missing");
    TKESExprNodeArray arguments;
    do {
        arguments.push_back(ValueExpression());
        if (!arguments.back()) LLexer.RaiseExpected(20275, ")");
        LLexer.Accept(tktComma);
    } while (!LLexer.Accept(tktRightParenthesis));
    return std::make_shared<TKESExprNodeCoalesce>(std::move(arguments));
}

TKESExprNodePtr TKESGrammar::Case() {
    constexpr TProduction value = &TKESGrammar::ValueExpression;
    constexpr std::string_view whenExpression = "When Expression for CASE function";
    LLexer.TakeToken();
    const bool searched = LLexer.At(rwWHEN);
    const TKESExprNodePtr input = searched ? nullptr : Required(value, 30467, "Input expression for CASE function");
    LLexer.Expect(rwWHEN, 30468);

    TKESExprNodeArray whens;
    TKESExprNodeArray results;
    do {
        whens.push_back(searched
                            ? Required(&TKESGrammar::BooleanExpression, 30474, "Search Condition for CASE function")
                            : Required(value, 30469, whenExpression));
        LLexer.Expect(rwTHEN, searched ? 30475 : 30470);
        results.push_back(Required(value, searched ? 30476 : 30469, whenExpression));
    } while (LLexer.Accept(rwWHEN));
    if (LLexer.Accept(rwELSE))
        results.push_back(Required(value, searched ? 30477 : 30471, "'Else Result Expression' for CASE function"));
    LLexer.Expect(rwEND, searched ? 30478 : 30472);
    return std::make_shared<TKESExprNodeCase>(input, whens, std::move(results));
}

TKESExprNodePtr TKESGrammar::Cast() {
    LLexer.TakeToken();
    if (!LLexer.Accept(tktLeftParenthesis)) return nullptr;
    TKESExprNodePtr operand = NullLiteral();
    if (operand) {
        LLexer.TakeToken();
    } else {
        operand = ValueExpression();
        if (!operand) return nullptr;
        if (!LLexer.Accept(tktComma)) LLexer.Accept(rwAS);
    }

    const TKESAdvancedFieldType type = SQLNameToAdvancedFieldType(LLexer.TakeToken().Text);
    if (!IsScalarAdvancedFieldType(type)) {
        throw EKESException(30077, "Cannot convert an expression to specified type: '%s'",
                            AdvancedFieldTypeToSQLName(type));
    }
    const bool hasSize = LLexer.Accept(tktLeftParenthesis);
    const TKESExprNodePtr size = hasSize ? ArithmeticExpression() : nullptr;
    if (hasSize) LLexer.Expect(tktRightParenthesis, 30465);
    LLexer.Expect(tktRightParenthesis, hasSize ? 30465 : 30076);
    return std::make_shared<TKESExprNodeCast>(operand, type, size);
}

TKESStatementContext& TKESGrammar::Context() {
    if (LContext == nullptr) LLexer.RaiseMissing(30066, "Boolean expression");
    return *LContext;
}

}  // namespace kes
