#include "engine/sql/lexer/lexer.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "engine/sql/lexer/scanner.hpp"
#include "platform/base/format.hpp"

namespace kes {
namespace {

using platform::Format;

std::string_view PunctuationText(TTokenType type) {
    switch (type) {
        case tktLeftParenthesis: return "(";
        case tktRightParenthesis: return ")";
        case tktComma: return ",";
        default: return ".";
    }
}

}  // namespace

TKESLexer::TKESLexer(std::string_view script, const TKESSQLParams& params) : FCommands(ScanScript(script, &params)) {}

TKESLexer::TKESLexer(std::string_view script) : FCommands(ScanScript(script, nullptr)) {}

bool TKESLexer::GetNextCommand() {
    FTokenNo = 0;
    return ++FCommandNo < NumCommands();
}

const TToken& TKESLexer::LookNextToken(int ahead) const {
    return Command()[std::min<std::size_t>(FTokenNo + ahead, Command().size() - 1)];
}

const TToken& TKESLexer::TakeToken() {
    const TToken& token = GetCurrentToken();
    if (!token.Is(tktNone)) ++FTokenNo;
    return token;
}

void TKESLexer::Expect(TReservedWord word, int code) {
    if (!Accept(word)) RaiseExpected(code, ReservedWords[word]);
}

void TKESLexer::Expect(std::string_view sign, int code) {
    if (!Accept(sign)) RaiseExpected(code, sign);
}

void TKESLexer::Expect(TTokenType punctuation, int code) {
    if (!Accept(punctuation)) RaiseExpected(code, PunctuationText(punctuation));
}

void TKESLexer::Raise(int code, std::string_view text) const {
    const TToken& token = GetCurrentToken();
    throw EKESException(code, "%s at line %d, column %d", text, token.LineNum, token.ColumnNum);
}

void TKESLexer::RaiseMissing(int code, std::string_view what) const {
    Raise(code, Format("%s expected, but '%s' found", what, GetCurrentToken().Text));
}

void TKESLexer::RaiseExpected(int code, std::string_view token) const {
    RaiseMissing(code, Format("Token '%s'", token));
}

void TKESLexer::RaiseUnexpectedToken(int code) const {
    Raise(code, Format("Unexpected token '%s' found", GetCurrentToken().Text));
}

void TKESLexer::RequireToken(int code) const {
    if (AtEnd()) Raise(code, "Unexpected end of SQL command found");
}

platform::TScopedValue<int> TKESLexer::Nest() {
    if (FNesting >= MaxNesting) Raise(30507, "SQL command is nested too deeply");
    return {FNesting, FNesting + 1};
}

}  // namespace kes
