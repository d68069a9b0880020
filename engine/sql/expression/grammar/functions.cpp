#include <algorithm>
#include <array>

#include "engine/sql/expression/grammar/grammar.hpp"
#include "engine/sql/expression/nodes/aggregated.hpp"
#include "engine/sql/expression/nodes/arithmetic.hpp"
#include "engine/sql/expression/nodes/date_function.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"
#include "engine/sql/expression/nodes/string_function.hpp"
#include "platform/base/format.hpp"

// Each production here starts behind the name of its function.

namespace kes {

using platform::Format;

namespace {

struct TFunctionWord {
    TReservedWord Word;
    TKESDataOperator Operator;
};

constexpr TFunctionWord Aggregates[] = {
    {rwCOUNT, doCOUNT}, {rwAVG, doAVG}, {rwMAX, doMAX}, {rwMIN, doMIN}, {rwSUM, doSUM}};
constexpr TFunctionWord NumericFunctions[] = {{rwABS, doABS},   {rwACOS, doACOS}, {rwASIN, doASIN}, {rwATAN, doATAN},
                                              {rwCEIL, doCEIL}, {rwCOS, doCOS},   {rwEXP, doEXP},   {rwFLOOR, doFLOOR},
                                              {rwLOG, doLOG},   {rwRAND, doRAND}, {rwSIGN, doSIGN}, {rwSIN, doSIN},
                                              {rwSQR, doSQR},   {rwSQRT, doSQRT}};
constexpr TFunctionWord StringFunctions[] = {
    {rwUPPER, doUPPER}, {rwLOWER, doLOWER}, {rwTRIM, doTRIM}, {rwLTRIM, doLTRIM}, {rwRTRIM, doRTRIM}};
constexpr TFunctionWord CurrentMoments[] = {{rwSYSDATE, doSYSDATE},
                                            {rwNOW, doSYSDATE},
                                            {rwCURRENT_TIMESTAMP, doSYSDATE},
                                            {rwCURRENT_DATE, doCURRENT_DATE},
                                            {rwCURRENT_TIME, doCURRENT_TIME}};

/// In the order of TKESDateTimeExtractField.
constexpr std::array ExtractFieldWords = {rwYEAR, rwMONTH, rwDAY, rwHOUR, rwMINUTE, rwSECOND};

/// doUNDEFINED when the word is none of them.
TKESDataOperator OperatorOf(TReservedWord word, std::span<const TFunctionWord> functions) {
    const auto found = std::ranges::find(functions, word, &TFunctionWord::Word);
    return found == functions.end() ? doUNDEFINED : found->Operator;
}

}  // namespace

TKESGrammar::TOperand TKESGrammar::Function() {
    using enum TOperandKind;
    const TReservedWord word = LLexer.TakeToken().ReservedWord;
    const std::string_view name = ReservedWords[word];
    if (const auto op = OperatorOf(word, Aggregates)) return {Aggregate(op, name), Primary};
    if (const auto op = OperatorOf(word, NumericFunctions)) return {OfOneNumber(op, name), NumericFunction};
    if (const auto op = OperatorOf(word, StringFunctions)) return {OfOneString(op, name), StringFunction};
    if (const auto op = OperatorOf(word, CurrentMoments))
        return {std::make_shared<TKESExprNodeCurrentMoment>(op), DatePrimary};
    switch (word) {
        case rwPOWER: return {Power(), NumericFunction};
        case rwROUND: return {Round(), NumericFunction};
        case rwPOS:
        case rwPOSITION: return {Position(), NumericFunction};
        case rwLENGTH: return {Length(), NumericFunction};
        case rwEXTRACT: return {Extract(), NumericFunction};
        case rwLAST_AUTOINC: return {LastAutoinc(), NumericFunction};
        case rwROWNUM: return {std::make_shared<TKESExprNodeRowNum>(), NumericFunction};
        case rwSUBSTRING: return {Substring(), StringFunction};
        case rwTOSTRING: return {ToString(), StringFunction};
        case rwTODATE: return {ToDate(), DatePrimary};
        default: return {};
    }
}

TKESExprNodePtr TKESGrammar::Argument(TProduction production, int code, std::string_view function) {
    TKESExprNodePtr node = (this->*production)();
    if (!node) RaiseArgumentExpected(code, function);
    return node;
}

TKESExprNodePtr TKESGrammar::Aggregate(TKESDataOperator function, std::string_view name) {
    if (function == doCOUNT && LLexer.At(tktLeftParenthesis) && LLexer.LookNextToken().Is("*")) {
        LLexer.TakeToken();
        LLexer.TakeToken();
        LLexer.Expect(tktRightParenthesis, 30073);
        return std::make_shared<TKESExprNodeAggregated>();
    }
    const bool distinct = LLexer.Accept(rwDISTINCT);
    LLexer.Expect(tktLeftParenthesis, 30074);
    const TKESExprNodePtr argument = Argument(&TKESGrammar::ValueExpression, 30102, name);
    const auto isAggregate = [](TKESExprNode& node) { return node.As<TKESExprNodeAggregated>() != nullptr; };
    if (argument->Contains(isAggregate)) RaiseArgumentExpected(30102, name);
    LLexer.Expect(tktRightParenthesis, 30075);
    return std::make_shared<TKESExprNodeAggregated>(function, distinct, argument);
}

TKESExprNodePtr TKESGrammar::OfOneNumber(TKESDataOperator function, std::string_view name) {
    LLexer.Expect(tktLeftParenthesis, 20261);
    TKESExprNodeArray arguments = {Argument(&TKESGrammar::ArithmeticExpression, 20262, name)};
    LLexer.Expect(tktRightParenthesis, 20263);
    return std::make_shared<TKESExprNodeNumericFunction>(function, std::move(arguments));
}

TKESExprNodePtr TKESGrammar::Power() {
    LLexer.Expect(tktLeftParenthesis, 20264);
    TKESExprNodeArray arguments = {Argument(&TKESGrammar::ArithmeticExpression, 20265, "POWER")};
    if (!LLexer.Accept(tktComma)) LLexer.Raise(20267, R"(comma (",") expected but not found)");
    arguments.push_back(Argument(&TKESGrammar::ArithmeticExpression, 20268, "POWER"));
    LLexer.Expect(tktRightParenthesis, 20266);
    return std::make_shared<TKESExprNodeNumericFunction>(doPOWER, std::move(arguments));
}

TKESExprNodePtr TKESGrammar::Round() {
    LLexer.Expect(tktLeftParenthesis, 30502);
    TKESExprNodeArray arguments = {Argument(&TKESGrammar::ArithmeticExpression, 30503, "ROUND")};
    if (LLexer.Accept(tktComma)) arguments.push_back(Argument(&TKESGrammar::ArithmeticExpression, 30504, "ROUND"));
    TReservedWord modeWord = rwHALFEVEN;
    if (LLexer.Accept(tktComma)) {
        modeWord = LLexer.GetCurrentToken().ReservedWord;
        if (modeWord < rwHALFEVEN || modeWord > rwRNDUP) RaiseArgumentExpected(30505, "ROUND");
        LLexer.TakeToken();
    }
    LLexer.Expect(tktRightParenthesis, 30506);
    // The words stand in the order of the modes.
    const auto mode =
        static_cast<TKESRoundingMode>(static_cast<int>(TKESRoundingMode::HalfEven) + modeWord - rwHALFEVEN);
    return std::make_shared<TKESExprNodeNumericFunction>(doROUND, std::move(arguments), mode);
}

TKESExprNodePtr TKESGrammar::Position() {
    LLexer.Expect(tktLeftParenthesis, 30078);
    TKESExprNodeArray arguments = {Argument(&TKESGrammar::StringExpression, 30079, "POS")};
    if (!LLexer.Accept(tktComma) && !LLexer.Accept(rwIN)) LLexer.RaiseExpected(30080, ",' or 'IN");
    arguments.push_back(Argument(&TKESGrammar::StringExpression, 30081, "POS"));
    LLexer.Expect(tktRightParenthesis, 30082);
    return std::make_shared<TKESExprNodeStringFunction>(doPOS, std::move(arguments));
}

TKESExprNodePtr TKESGrammar::Length() {
    LLexer.Expect(tktLeftParenthesis, 30083);
    TKESExprNodeArray arguments = {Argument(&TKESGrammar::StringExpression, 30085, "LENGTH")};
    LLexer.Expect(tktRightParenthesis, 30084);
    return std::make_shared<TKESExprNodeStringFunction>(doLENGTH, std::move(arguments));
}

TKESExprNodePtr TKESGrammar::Extract() {
    LLexer.Expect(tktLeftParenthesis, 20277);
    const auto word = std::ranges::find(ExtractFieldWords, LLexer.GetCurrentToken().ReservedWord);
    if (word == ExtractFieldWords.end()) {
        LLexer.RaiseExpected(LLexer.At(tktReservedWord) ? 20279 : 20278,
                             "YEAR or MONTH or DAY or HOUR or MINUTE or SECOND");
    }
    LLexer.TakeToken();
    LLexer.Expect(rwFROM, 20280);
    const TKESExprNodePtr source = TakeOperand({TOperandKind::Primary, TOperandKind::DateLiteral});
    if (!source) RaiseArgumentExpected(20281, "EXTRACT (... FROM ...)");
    LLexer.Expect(tktRightParenthesis, 20282);
    return std::make_shared<TKESExprNodeExtract>(
        static_cast<TKESDateTimeExtractField>(word - ExtractFieldWords.begin()), source);
}

TKESExprNodePtr TKESGrammar::LastAutoinc() {
    TKESStatementContext& context = Context();
    LLexer.Expect(tktLeftParenthesis, 30086);
    TKESColumnName name = {.TableName = LLexer.TakeToken().Text};
    const bool inMemory = LLexer.Accept(rwMEMORY);
    LLexer.Expect(tktComma, 30334);
    name.FieldName = LLexer.TakeToken().Text;
    LLexer.Expect(tktRightParenthesis, 30089);
    return std::make_shared<TKESExprNodeLastAutoinc>(context, std::move(name), inMemory);
}

TKESExprNodePtr TKESGrammar::OfOneString(TKESDataOperator function, std::string_view name) {
    LLexer.Expect(tktLeftParenthesis, 30090);
    TKESExprNodeArray arguments = {StringExpression()};
    LLexer.Expect(tktRightParenthesis, 30091);
    if (!arguments.front()) RaiseStringArgumentExpected(30092, name);
    return std::make_shared<TKESExprNodeStringFunction>(function, std::move(arguments));
}

TKESExprNodePtr TKESGrammar::Substring() {
    LLexer.Expect(tktLeftParenthesis, 30098);
    TKESExprNodeArray arguments = {Argument(&TKESGrammar::StringExpression, 30099, "SUBSTRING")};
    if (!LLexer.Accept(tktComma) && !LLexer.Accept(rwFROM)) LLexer.RaiseExpected(30100, ",' or 'from");
    arguments.push_back(Argument(&TKESGrammar::ArithmeticExpression, 30101, "SUBSTRING"));
    if (LLexer.Accept(tktComma) || LLexer.Accept(rwFOR)) {
        if (TKESExprNodePtr count = ArithmeticExpression()) arguments.push_back(std::move(count));
        LLexer.Expect(tktRightParenthesis, 30104);
    } else if (!LLexer.Accept(tktRightParenthesis)) {
        LLexer.RaiseExpected(30103, ")' or ',' or 'FOR");
    }
    return std::make_shared<TKESExprNodeStringFunction>(doSUBSTRING, std::move(arguments));
}

TKESExprNodePtr TKESGrammar::ToString() {
    LLexer.Expect(tktLeftParenthesis, 30093);
    const TKESExprNodePtr argument = Argument(&TKESGrammar::ValueExpression, 30094, "TOSTRING");
    if (!LLexer.Accept(rwFROM)) LLexer.Expect(tktComma, 30095);
    const std::string_view mask = DateMask(30096);
    LLexer.Expect(tktRightParenthesis, 30097);
    return std::make_shared<TKESExprNodeDateFunction>(doTOSTRING, argument, mask);
}

TKESExprNodePtr TKESGrammar::ToDate() {
    LLexer.Expect(tktLeftParenthesis, 30105);
    const TKESExprNodePtr argument = Argument(&TKESGrammar::StringExpression, 30107, "ToDate");
    LLexer.Expect(tktComma, 30108);
    const std::string_view mask = DateMask(30109);
    LLexer.Expect(tktRightParenthesis, 30106);
    return std::make_shared<TKESExprNodeDateFunction>(doTODATE, argument, mask);
}

std::string_view TKESGrammar::DateMask(int code) {
    if (!LLexer.At(tktQuotedString)) LLexer.RaiseMissing(code, "Const DateFormat string");
    return LLexer.TakeToken().Text;
}

void TKESGrammar::RaiseArgumentExpected(int code, std::string_view function) const {
    LLexer.Raise(code, Format("Argument expected for function '%s'", function));
}

void TKESGrammar::RaiseStringArgumentExpected(int code, std::string_view function) const {
    LLexer.Raise(code, Format("String argument expected for function '%s', but '%s' found", function,
                              LLexer.GetCurrentToken().Text));
}

}  // namespace kes
