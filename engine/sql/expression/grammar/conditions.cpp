#include <optional>
#include <utility>

#include "engine/sql/expression/grammar/grammar.hpp"
#include "engine/sql/expression/nodes/boolean.hpp"
#include "engine/sql/expression/nodes/comparison.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"
#include "engine/sql/expression/nodes/like.hpp"
#include "engine/sql/expression/nodes/text_reader.hpp"

//     boolean-expression = and-term {OR and-term}
//     and-term           = not-factor {AND not-factor}
//     not-factor         = [NOT] boolean-test
//     boolean-test       = boolean-primary [IS [NOT] (TRUE | FALSE | UNKNOWN)]
//     boolean-primary    = boolean-literal | EXISTS subquery | row-value predicate
//                        | "(" boolean-expression ")" | row-value
//     predicate          = comparison (ALL | ANY | SOME) subquery | comparison row-value | IS [NOT] NULL
//                        | [NOT] LIKE row-value [ESCAPE token] | [NOT] BETWEEN row-value AND row-value
//                        | [NOT] IN "(" (subquery | value-expression {[","] value-expression}) ")"
//     row-value          = subquery | null-literal | value-expression

namespace kes {
namespace {

constexpr std::pair<std::string_view, TKESDataOperator> ComparisonSigns[] = {{"=", doEQ}, {"<>", doNE}, {">", doGT},
                                                                             {"<", doLT}, {">=", doGE}, {"<=", doLE}};

TKESExprNodePtr Unary(TKESDataOperator op, TKESExprNodePtr operand) {
    return std::make_shared<TKESExprNodeBoolean>(op, TKESExprNodeArray{std::move(operand)});
}

TKESExprNodePtr NegatedIf(bool negated, TKESExprNodePtr condition) {
    return negated && condition ? Unary(doNOT, std::move(condition)) : condition;
}

/// Takes the "*" off the end of a text constant; false when `operand` is no such thing.
bool CutFinalStar(TKESExprNodePtr& operand) {
    const TKESVariant* const constant = ConstantOf(*operand);
    if (constant == nullptr || !constant->IsStringDataType() || !constant->AsString().ends_with('*')) return false;
    TKESVariant prefix;
    AssignSubstring(prefix, *constant, 0, constant->StrLen() - 1);
    operand = std::make_shared<TKESExprNodeConst>(prefix);
    return true;
}

/// Whether this is a column against the empty text or an empty date, which stand for NULL.
bool IsFieldAgainstEmpty(TKESExprNode& field, TKESExprNode& other) {
    const TKESVariant* const constant = ConstantOf(other);
    return field.As<TKESExprNodeField>() && constant && constant->IsNull() &&
           (constant->IsStringDataType() || constant->IsDateTimeDataType());
}

/// Whether `other` is a constant against which a NULL in `operand` counts as the lowest value.
bool OrdersNull(TKESExprNode& operand, TKESExprNode& other) {
    const TKESVariant* const constant = ConstantOf(other);
    if (constant == nullptr) return false;
    if (operand.As<TKESExprNodeField>() && (constant->IsNull() || constant->IsDateTimeDataType())) return true;
    const TKESVariant* const ownValue = ConstantOf(operand);
    return constant->IsStringDataType() && (ownValue == nullptr || ownValue->IsNull());
}

}  // namespace

TKESExprNodePtr TKESGrammar::Required(TProduction production, int code, std::string_view what) {
    TKESExprNodePtr node = (this->*production)();
    if (!node) LLexer.RaiseMissing(code, what);
    return node;
}

TKESExprNodePtr TKESGrammar::Condition() {
    LLexer.RequireToken(30118);
    return Required(&TKESGrammar::BooleanExpression, 30066, "Boolean expression");
}

TKESExprNodePtr TKESGrammar::BooleanExpression() {
    return Connective(rwOR, doOR, &TKESGrammar::AndTerm, 30070);
}

TKESExprNodePtr TKESGrammar::AndTerm() {
    return Connective(rwAND, doAND, &TKESGrammar::NotFactor, 30069);
}

TKESExprNodePtr TKESGrammar::Connective(TReservedWord word, TKESDataOperator op, TProduction operand, int code) {
    TKESExprNodePtr first = (this->*operand)();
    if (!first || !LLexer.At(word)) return first;
    TKESExprNodeArray operands = {std::move(first)};
    while (LLexer.Accept(word)) operands.push_back(Required(operand, code, "Boolean expression"));
    return std::make_shared<TKESExprNodeBoolean>(op, std::move(operands));
}

TKESExprNodePtr TKESGrammar::NotFactor() {
    return Attempt([this] {
        const bool negated = LLexer.Accept(rwNOT);
        return NegatedIf(negated, BooleanTest());
    });
}

TKESExprNodePtr TKESGrammar::BooleanTest() {
    TKESExprNodePtr primary = BooleanPrimary();
    if (!primary || !LLexer.Accept(rwIS)) return primary;
    const bool negated = LLexer.Accept(rwNOT);
    if (LLexer.Accept(rwTRUE)) return NegatedIf(negated, primary);
    if (LLexer.Accept(rwFALSE)) return NegatedIf(!negated, primary);
    if (!LLexer.Accept(rwUNKNOWN)) LLexer.RaiseExpected(30067, "TRUE, FALSE or UNKNOWN");
    return Unary(negated ? doISNOTNULL : doISNULL, primary);
}

TKESExprNodePtr TKESGrammar::BooleanPrimary() {
    if (TKESExprNodePtr literal = BooleanLiteral()) return literal;
    if (LLexer.At(rwEXISTS)) return Attempt([this] { return Exists(); });
    const auto predicate = [this] {
        const TKESExprNodePtr left = RowValue();
        return left ? Predicate(left) : nullptr;
    };
    if (TKESExprNodePtr node = Attempt(predicate)) return node;
    if (TKESExprNodePtr node = Attempt([this] { return ParenthesisedCondition(); })) return node;
    return RowValue();
}

TKESExprNodePtr TKESGrammar::ParenthesisedCondition() {
    if (!LLexer.Accept(tktLeftParenthesis)) return nullptr;
    const auto level = LLexer.Nest();
    TKESExprNodePtr condition = BooleanExpression();
    return condition && LLexer.Accept(tktRightParenthesis) ? condition : nullptr;
}

TKESExprNodePtr TKESGrammar::Exists() {
    LLexer.TakeToken();
    int parentheses = 0;
    while (LLexer.Accept(tktLeftParenthesis)) ++parentheses;
    TKESSubqueryPtr subquery = TakeSubquery();
    if (!subquery) return nullptr;
    for (; parentheses > 0; --parentheses) {
        if (!LLexer.Accept(tktRightParenthesis)) LLexer.Raise(30492, "Missing symbol ')'");
    }
    return std::make_shared<TKESExprNodeExists>(std::move(subquery));
}

TKESExprNodePtr TKESGrammar::RowValue() {
    if (TKESSubqueryPtr subquery = TakeSubquery())
        return std::make_shared<TKESExprNodeSubquery>(std::move(subquery), true);
    if (TKESExprNodePtr null = NullLiteral()) return null;
    return ValueExpression();
}

TKESExprNodePtr TKESGrammar::Predicate(const TKESExprNodePtr& left) {
    for (const auto& [sign, op] : ComparisonSigns) {
        if (LLexer.Accept(sign)) return Comparison(op, left);
    }
    if (LLexer.Accept(rwIS)) {
        const TKESDataOperator op = LLexer.Accept(rwNOT) ? doISNOTNULL : doISNULL;
        return LLexer.Accept(rwNULL) ? Unary(op, left) : nullptr;
    }
    const bool negated = LLexer.Accept(rwNOT);
    if (LLexer.Accept(rwLIKE)) return NegatedIf(negated, Like(left));
    if (LLexer.Accept(rwBETWEEN)) return NegatedIf(negated, Between(left));
    return LLexer.Accept(rwIN) ? NegatedIf(negated, In(left)) : nullptr;
}

TKESExprNodePtr TKESGrammar::Comparison(TKESDataOperator op, TKESExprNodePtr left) {
    if (LLexer.At(rwALL) || LLexer.At(rwANY) || LLexer.At(rwSOME)) {
        const TKESQuantifier quantifier = LLexer.TakeToken().Is(rwALL) ? qALL : qANY;
        TKESSubqueryPtr subquery = TakeSubquery();
        return subquery ? std::make_shared<TKESExprNodeQuantified>(op, quantifier, left, subquery) : nullptr;
    }
    TKESExprNodePtr right = RowValue();
    if (!right) return nullptr;

    TKESCompareOptions options = {.CaseInsensitive = FOptions.CaseInsensitive};
    for (TKESExprNodePtr* operand : {&left, &right}) {
        if (FOptions.PartialKey && CutFinalStar(*operand)) options.PartialKey = true;
    }
    if (op == doEQ || op == doNE) {
        const TKESDataOperator nullTest = op == doEQ ? doISNULL : doISNOTNULL;
        if (IsFieldAgainstEmpty(*left, *right)) return Unary(nullTest, left);
        if (IsFieldAgainstEmpty(*right, *left)) return Unary(nullTest, right);
    }
    options.TrueFalseNullLogic = !OrdersNull(*left, *right) && !OrdersNull(*right, *left);
    return std::make_shared<TKESExprNodeComparison>(op, left, right, options);
}

TKESExprNodePtr TKESGrammar::Like(const TKESExprNodePtr& value) {
    const TKESExprNodePtr pattern = RowValue();
    if (!pattern) return nullptr;
    std::optional<char16_t> escapeChar;
    if (LLexer.Accept(rwESCAPE)) {
        const TToken& token = LLexer.GetCurrentToken();
        const std::u16string text = token.ParamValue ? token.ParamValue->AsWideString() : platform::ToWide(token.Text);
        if (text.size() != 1) LLexer.Raise(20294, "Invalid escape character length (should be a single character)");
        escapeChar = text.front();
        LLexer.TakeToken();
    }
    return std::make_shared<TKESExprNodeLike>(value, pattern, FOptions.CaseInsensitive, escapeChar);
}

TKESExprNodePtr TKESGrammar::Between(const TKESExprNodePtr& value) {
    const TKESExprNodePtr lower = RowValue();
    const TKESExprNodePtr upper = lower && LLexer.Accept(rwAND) ? RowValue() : nullptr;
    return upper ? std::make_shared<TKESExprNodeBetween>(value, lower, upper) : nullptr;
}

TKESExprNodePtr TKESGrammar::In(const TKESExprNodePtr& value) {
    if (!LLexer.Accept(tktLeftParenthesis)) return nullptr;
    const auto overSubquery = [&]() -> TKESExprNodePtr {
        const TKESSubqueryPtr subquery = TakeSubquery();
        if (!subquery || !LLexer.Accept(tktRightParenthesis)) return nullptr;
        return std::make_shared<TKESExprNodeQuantified>(doIN, qANY, value, subquery);
    };
    if (TKESExprNodePtr node = Attempt(overSubquery)) return node;

    TKESExprNodeArray children = {value};
    do {
        children.push_back(ValueExpression());
        if (!children.back()) return nullptr;
        LLexer.Accept(tktComma);
    } while (!LLexer.Accept(tktRightParenthesis));
    return std::make_shared<TKESExprNodeInList>(std::move(children));
}

}  // namespace kes
