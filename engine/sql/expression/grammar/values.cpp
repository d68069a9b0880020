#include <utility>

#include "engine/sql/expression/grammar/grammar.hpp"
#include "engine/sql/expression/nodes/arithmetic.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"
#include "engine/sql/expression/nodes/string_function.hpp"

//     value-expression  = arithmetic (unless "||" follows) | date-expression | string-expression
//                       | boolean-literal | null-literal | MIMETOBIN "(" string ")"
//     arithmetic        = term {("+" | "-") term}
//     term              = signed-factor {("*" | "/") signed-factor}
//     signed-factor     = ["+" | "-"] (primary, but no constant other than a number | numeric-function)
//     date-expression   = (date-primary | string-expression "-" date-primary) {("+" | "-") date-summand}
//     string-expression = string-primary {("||" | "+") string-primary}
//     string-primary    = primary | string-function | date-primary

namespace kes {
namespace {

TKESExprNodePtr NegatedIf(bool negated, TKESExprNodePtr operand) {
    if (!negated || !operand) return operand;
    return std::make_shared<TKESExprNodeNumericFunction>(doSUB, TKESExprNodeArray{std::move(operand)});
}

/// Collects the operands of a chain of arithmetic operators. One that is null spoils the whole chain.
class TChain {
public:
    explicit TChain(TKESExprNodePtr first) : FLast(std::move(first)) {}

    bool IsSound() const { return FLast != nullptr; }

    void Append(TKESDataOperator op, TKESExprNodePtr operand) {
        FOperators.push_back(op);
        FEarlier.push_back(std::exchange(FLast, std::move(operand)));
    }

    TKESExprNodePtr Finish() {
        if (!FLast || FEarlier.empty()) return FLast;
        FEarlier.push_back(FLast);
        return std::make_shared<TKESExprNodeArithmetic>(std::move(FEarlier), std::move(FOperators));
    }

private:
    TKESExprNodeArray FEarlier;
    TKESExprNodePtr FLast;
    std::vector<TKESDataOperator> FOperators;
};

bool AtSign(const TKESLexer& lexer) {
    return lexer.At("+") || lexer.At("-");
}

}  // namespace

TKESExprNodePtr TKESGrammar::ValueExpression() {
    const auto arithmetic = [this] {
        TKESExprNodePtr node = ArithmeticExpression();
        return LLexer.At("||") ? nullptr : node;
    };
    if (TKESExprNodePtr node = Attempt(arithmetic)) return node;
    if (TKESExprNodePtr node = Attempt([this] { return DateExpression(); })) return node;
    if (TKESExprNodePtr node = StringExpression()) return node;
    if (TKESExprNodePtr node = BooleanLiteral()) return node;
    if (TKESExprNodePtr node = NullLiteral()) return node;
    return MimeToBin();
}

TKESExprNodePtr TKESGrammar::ArithmeticExpression() {
    return Attempt([this] {
        TChain sum(Term(false));
        while (sum.IsSound() && AtSign(LLexer)) sum.Append(doADD, Term(LLexer.TakeToken().Is("-")));
        return sum.Finish();
    });
}

// The minus before a term belongs to its first factor.
TKESExprNodePtr TKESGrammar::Term(bool negated) {
    TChain product(NegatedIf(negated, SignedFactor()));
    while (product.IsSound() && (LLexer.At("*") || LLexer.At("/"))) {
        const TKESDataOperator op = LLexer.TakeToken().Is("*") ? doMUL : doDIV;
        product.Append(op, SignedFactor());
    }
    return product.Finish();
}

TKESExprNodePtr TKESGrammar::SignedFactor() {
    const bool negated = AtSign(LLexer) && LLexer.TakeToken().Is("-");
    TKESExprNodePtr operand = TakeOperand({TOperandKind::Primary, TOperandKind::NumericFunction});
    const TKESVariant* const constant = operand ? ConstantOf(*operand) : nullptr;
    return constant && !constant->IsNumericDataType() ? nullptr : NegatedIf(negated, std::move(operand));
}

TKESExprNodePtr TKESGrammar::DateExpression() {
    const auto datePrimary = [this] { return TakeOperand({TOperandKind::DatePrimary, TOperandKind::DateLiteral}); };
    TChain sum(datePrimary());
    if (!sum.IsSound()) {
        sum = TChain(StringExpression());
        if (!sum.IsSound() || !LLexer.Accept("-")) return nullptr;
        sum.Append(doADD, NegatedIf(true, datePrimary()));
    }
    while (sum.IsSound() && AtSign(LLexer)) sum.Append(doADD, DateSummand(LLexer.TakeToken().Is("-")));
    return LLexer.At("||") ? nullptr : sum.Finish();
}

// Any value that holds no sum of its own, so that a date expression is worked out from left to right.
TKESExprNodePtr TKESGrammar::DateSummand(bool negated) {
    const auto term = [&] {
        TKESExprNodePtr node = Term(negated);
        return LLexer.At("||") ? nullptr : node;
    };
    if (TKESExprNodePtr node = Attempt(term)) return node;
    TKESExprNodePtr summand = Concatenation(false);
    if (!summand) summand = BooleanLiteral();
    return NegatedIf(negated, summand ? summand : NullLiteral());
}

TKESExprNodePtr TKESGrammar::StringExpression() {
    return Concatenation(true);
}

TKESExprNodePtr TKESGrammar::Concatenation(bool plusJoins) {
    return Attempt([&]() -> TKESExprNodePtr {
        TKESExprNodeArray parts;
        do {
            parts.push_back(TakeOperand({TOperandKind::Primary, TOperandKind::StringFunction, TOperandKind::DatePrimary,
                                         TOperandKind::DateLiteral}));
            if (!parts.back()) return nullptr;
        } while (LLexer.Accept("||") || (plusJoins && LLexer.Accept("+")));
        return parts.size() == 1 ? parts.front()
                                 : std::make_shared<TKESExprNodeStringFunction>(doCONCAT, std::move(parts));
    });
}

TKESExprNodePtr TKESGrammar::BooleanLiteral() {
    const TToken& token = LLexer.GetCurrentToken();
    TKESVariant value;
    if (token.ParamValue) {
        if (token.ParamValue->DataType() != bftLogical) return nullptr;
        value = *token.ParamValue;
    } else {
        if (!token.Is(rwTRUE) && !token.Is(rwFALSE)) return nullptr;
        value.SetAsBoolean(token.Is(rwTRUE));
    }
    LLexer.TakeToken();
    return std::make_shared<TKESExprNodeConst>(value);
}

TKESExprNodePtr TKESGrammar::NullLiteral() {
    const TToken& token = LLexer.GetCurrentToken();
    if (token.ParamValue ? !token.ParamValue->IsNull() : !token.Is(rwNULL)) return nullptr;
    LLexer.TakeToken();
    const TKESBaseFieldType type = token.ParamValue ? token.ParamValue->DataType() : bftUnknown;
    return std::make_shared<TKESExprNodeConst>(TKESVariant(type == bftUnknown ? bftSignedInt32 : type));
}

TKESExprNodePtr TKESGrammar::MimeToBin() {
    if (!LLexer.Accept(rwMIMETOBIN)) return nullptr;
    LLexer.Expect(tktLeftParenthesis, 30479);
    if (!LLexer.At(tktQuotedString)) RaiseStringArgumentExpected(30480, "MimeToBin()");
    const std::string& base64 = LLexer.TakeToken().Text;
    LLexer.Expect(tktRightParenthesis, 30481);
    return std::make_shared<TKESExprNodeBlob>(base64);
}

}  // namespace kes
