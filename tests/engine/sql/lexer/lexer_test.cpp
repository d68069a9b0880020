#include "engine/sql/lexer/lexer.hpp"

#include <string>

#include <gtest/gtest.h>

#include "platform/base/exception.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

/// Each token as a letter for its type, a colon and its text; ";" after each command.
std::string Listing(TKESLexer lexer) {
    std::string listing;
    while (lexer.GetNextCommand()) {
        while (!lexer.AtEnd()) {
            const TToken& token = lexer.TakeToken();
            listing += std::string(1, "-wqbifrp(),.o"[token.TokenType]) + ":" + token.Text + " ";
        }
        listing += ";";
    }
    return listing;
}

std::string ScanError(const char* script) {
    try {
        TKESLexer(script, {});
    } catch (const platform::EException& error) {
        return error.Message();
    }
    return "no error";
}

TEST(Lexer, SplitsAScriptIntoCommandsAndTokens) {
    const struct {
        const char* script;
        const char* listing;
    } cases[] = {
        {" ; -- a;b\n /* c; */ ; /* open", ""},
        {"SeLeCt 1;;select ';'", "r:SeLeCt i:1 ;r:select q:; ;"},
        {R"('it''s' "a""b" [a]]b] [select] '')", R"(q:it's q:a"b b:a]b b:select q: ;)"},
        {R"(`select` `a\`b` `` `:p`)", "w:select w:a`b w: w::p ;"},
        {"12 1.5 .5 1e5 1E-5 5-3 1e--x", "i:12 f:1.5 f:.5 f:1e5 f:1E-5 i:5 o:- i:3 f:1e ;"},
        {"t.a t.[b] t.*", "w:t .:. w:a w:t .:. b:b w:t .:. o:* ;"},
        {"a<>b<=c>=d||e|f != g", "w:a o:<> w:b o:<= w:c o:>= w:d o:|| w:e o:| w:f w:! o:= w:g ;"},
        {"1/**/0 a--x\nb /*/ */c", "i:1 i:0 w:a w:b w:c ;"},
        {"like'x' a%b Šířka", "w:like'x' w:a%b w:Šířka ;"},
        {"a)(b,:p ?", "w:a ):) (:( w:b ,:, w::p w:? ;"},
    };
    for (const auto& c : cases) EXPECT_EQ(Listing(TKESLexer(c.script)), c.listing) << c.script;
}

TEST(Lexer, SaysWhereAScriptIsMalformed) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"((a); b)", "Missing symbol ')' at line 1, column 2 - Native error: 30059"},
        {"a;\r\n  b)", "Unexpected symbol ')' found at line 2, column 4 - Native error: 30060"},
        {"'a\nb'\t'abc", "Unterminated string at line 2, column 4 - Native error: 30061"},
        {"`abc\\", "Unterminated string at line 1, column 1 - Native error: 30061"},
        {"'č' 12ž", "Invalid numeric symbol 'ž' at line 1, column 7 - Native error: 30062"},
        {"a = :q", "Value for parameter 'q' not found - Native error: 30358"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScanError(c.script), c.message) << c.script;
}

TEST(Lexer, CopiesParametersByNameAndByPosition) {
    TKESSQLParams params = {{"P", TKESVariant()}, {"two words", TKESVariant()}};
    params[0].Value.SetAsInteger(1);
    params[1].Value.SetAsInteger(2);
    const char* const script = ":p :[Two Words] ?; ?x";
    EXPECT_EQ(Listing(TKESLexer(script, params)), "p:p p:Two Words p:Param1 ;p:Param2 ;");
    EXPECT_THROW(TKESLexer("? ? ?", params), platform::EListError);

    TKESLexer lexer(script, params);
    params.clear();
    std::string values;
    while (lexer.GetNextCommand()) {
        while (!lexer.AtEnd()) values += std::to_string(lexer.TakeToken().ParamValue->AsInteger());
    }
    EXPECT_EQ(values, "1212");
}

TEST(Lexer, StaysAtTheEndOfACommandWithThePositionOfItsLastToken) {
    TKESLexer lexer("a\n '-'; b");
    ASSERT_TRUE(lexer.GetNextCommand());
    lexer.TakeToken();
    EXPECT_FALSE(lexer.Accept("-"));
    lexer.TakeToken();
    lexer.TakeToken();
    EXPECT_TRUE(lexer.AtEnd());
    EXPECT_EQ(lexer.GetCurrentToken().LineNum, 2);
    EXPECT_EQ(lexer.GetCurrentToken().ColumnNum, 2);
    EXPECT_KES_ERROR(30161, lexer.RequireToken(30161));
}

}  // namespace
}  // namespace kes
