#pragma once

#include <string_view>
#include <vector>

#include "engine/components/sql_params.hpp"
#include "engine/sql/lexer/token.hpp"
#include "platform/base/scope.hpp"

namespace kes {

/// The parsers' position in a script: one command at a time, and a current token in it. The whole script is scanned
/// by the constructor, which raises what ScanScript raises. Tokens stay where they are while the lexer lives.
class TKESLexer {
public:
    /// How deep parentheses, function calls and subqueries may nest.
    static constexpr int MaxNesting = 500;

    TKESLexer(std::string_view script, const TKESSQLParams& params);
    /// A lexer without parameters: ":" and "?" begin ordinary words.
    explicit TKESLexer(std::string_view script);

    int NumCommands() const { return static_cast<int>(FCommands.size()); }
    /// Moves to the first token of the next command; false when there is none. Everything below needs a command.
    bool GetNextCommand();

    /// A tktNone token at the end of the command.
    const TToken& GetCurrentToken() const { return LookNextToken(0); }
    const TToken& LookNextToken(int ahead = 1) const;
    bool AtEnd() const { return GetCurrentToken().Is(tktNone); }
    /// Returns the current token and moves past it, unless it is the end.
    const TToken& TakeToken();

    int GetCurrentTokenNo() const { return FTokenNo; }
    void SetCurrentTokenNo(int tokenNo) { FTokenNo = tokenNo; }

    /// Whether the current token is of that type, that reserved word or that operator sign.
    bool At(auto what) const { return GetCurrentToken().Is(what); }
    /// The same, and moves past the token if so.
    bool Accept(auto what) {
        if (!At(what)) return false;
        TakeToken();
        return true;
    }
    /// Moves past the word, the sign, or the parenthesis, comma or dot; RaiseExpected when something else stands there.
    void Expect(TReservedWord word, int code);
    void Expect(std::string_view sign, int code);
    void Expect(TTokenType punctuation, int code);

    /// Raises `code` with `text` and the position of the current token: "... at line %d, column %d".
    [[noreturn]] void Raise(int code, std::string_view text) const;
    /// "`what` expected, but '%s' found at line %d, column %d" for the current token.
    [[noreturn]] void RaiseMissing(int code, std::string_view what) const;
    /// "Token '`token`' expected, but '%s' found at line %d, column %d".
    [[noreturn]] void RaiseExpected(int code, std::string_view token) const;
    /// "Unexpected token '%s' found at line %d, column %d".
    [[noreturn]] void RaiseUnexpectedToken(int code) const;
    /// "Unexpected end of SQL command found at line %d, column %d" when the command is at its end.
    void RequireToken(int code) const;

    /// Counts one level of a parser's recursion while the result lives. Raises 30507 beyond MaxNesting, which keeps
    /// the parsers, and all that later walks their trees, within the stack.
    platform::TScopedValue<int> Nest();

private:
    const TSQLCommand& Command() const { return FCommands[FCommandNo]; }

    std::vector<TSQLCommand> FCommands;
    int FCommandNo = -1;
    int FTokenNo = 0;
    int FNesting = 0;
};

}  // namespace kes
