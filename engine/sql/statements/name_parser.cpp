#include "engine/sql/statements/name_parser.hpp"

#include <utility>

#include "platform/base/format.hpp"
#include "platform/base/text.hpp"

namespace kes {

bool IsName(const TToken& token) {
    return token.IsIdentifier() || token.Is(tktQuotedString);
}

bool IsNameOrWord(const TToken& token) {
    return IsName(token) || token.Is(tktReservedWord);
}

std::string TakeText(TKESLexer& lexer) {
    const TToken& token = lexer.TakeToken();
    return token.Is(tktParameter) ? platform::ToUtf8(token.ParamValue->AsWideString()) : token.Text;
}

void Require(const TKESLexer& lexer, bool isFound, int code, std::string_view what) {
    lexer.RequireToken(30161);
    if (!isFound) lexer.RaiseMissing(code, what);
}

void RequireParenthesis(TKESLexer& lexer, TTokenType parenthesis, int code) {
    Require(lexer, lexer.At(parenthesis), code, parenthesis == tktLeftParenthesis ? "'(' symbol" : "')' or ',' symbol");
    lexer.TakeToken();
}

std::string ParseName(TKESLexer& lexer, int code, std::string_view what) {
    Require(lexer, IsNameOrWord(lexer.GetCurrentToken()), code, what);
    return TakeText(lexer);
}

std::string ParseTableNamePart(TKESLexer& lexer, int code) {
    return lexer.At(tktParameter) ? TakeText(lexer) : ParseName(lexer, code, "Table name");
}

std::string ParseTableNameAfterDatabase(TKESLexer& lexer, int code) {
    Require(lexer, IsName(lexer.GetCurrentToken()) || lexer.At(tktParameter), code, "Table name");
    return TakeText(lexer);
}

std::vector<std::string> ParseNameList(TKESLexer& lexer) {
    if (!IsName(lexer.GetCurrentToken())) {
        lexer.Raise(
            10408, platform::Format("Field name expected, but expression '%s...' found", lexer.GetCurrentToken().Text));
    }
    std::vector<std::string> names = {TakeText(lexer)};
    while (lexer.Accept(tktComma)) {
        lexer.RequireToken(30161);
        if (!IsName(lexer.GetCurrentToken())) lexer.RaiseUnexpectedToken(10406);
        names.push_back(TakeText(lexer));
    }
    return names;
}

std::string CheckPseudonym(TKESLexer& lexer) {
    if (lexer.Accept(rwAS)) {
        Require(lexer, IsName(lexer.GetCurrentToken()) || lexer.At(tktParameter), 30177, "Field pseudonym");
    } else if (!lexer.GetCurrentToken().IsIdentifier() && !lexer.At(tktParameter)) {
        return {};
    }
    return TakeText(lexer);
}

std::string CheckPassword(TKESLexer& lexer, int code) {
    if (!lexer.Accept(rwPASSWORD)) return {};
    lexer.RequireToken(30161);
    if (!lexer.At(tktQuotedString) && !lexer.At(tktParameter)) {
        lexer.Raise(code, platform::Format("Quoted password expected (for PASSWORD \"passwordData\"), but '%s' found",
                                           lexer.GetCurrentToken().Text));
    }
    return TakeText(lexer);
}

TKESTableName ParseTableName(TKESLexer& lexer, int passwordCode) {
    TKESTableName name;
    name.InMemory = lexer.Accept(rwMEMORY);
    name.TableName = ParseTableNamePart(lexer, name.InMemory ? 30231 : 30230);
    if (lexer.Accept(tktDot)) name.DatabaseName = std::exchange(name.TableName, ParseTableNamePart(lexer, 30230));
    name.Pseudonym = CheckPseudonym(lexer);
    name.Password = CheckPassword(lexer, passwordCode);
    return name;
}

void RequireEndOfCommand(const TKESLexer& lexer) {
    if (!lexer.AtEnd()) lexer.RaiseMissing(20260, "End of SQL command");
}

}  // namespace kes
