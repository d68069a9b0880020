#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/lexer/lexer.hpp"

// The pieces of syntax that several statements share. In a statement a name is a word, a quoted string or a bracketed
// name, and where it cannot be mistaken for a keyword also a reserved word or a parameter.

namespace kes {

/// [MEMORY] [database .] table [alias] [PASSWORD password]
struct TKESTableName {
    /// A database file; empty for the query's own database.
    std::string DatabaseName;
    std::string TableName;
    std::string Pseudonym;
    std::string Password;
    bool InMemory = false;
};

bool IsName(const TToken& token);
bool IsNameOrWord(const TToken& token);

/// Moves past the current token and returns its text, or the value of a parameter as text.
std::string TakeText(TKESLexer& lexer);

/// Raises 30161 at the end of the command, and else "`what` expected" with `code` unless `isFound`.
void Require(const TKESLexer& lexer, bool isFound, int code, std::string_view what);
/// Moves past an opening or closing parenthesis, or fails like Require. A closing one ends a list, so the message
/// offers a comma too.
void RequireParenthesis(TKESLexer& lexer, TTokenType parenthesis, int code);
/// Takes a name or a reserved word, or fails like Require.
std::string ParseName(TKESLexer& lexer, int code, std::string_view what);
/// The same for the name of a table or database, which may be a parameter too.
std::string ParseTableNamePart(TKESLexer& lexer, int code);
/// The name of a table after its database and ".": a name or a parameter, but no reserved word, so that a missing name
/// is not taken from the next clause.
std::string ParseTableNameAfterDatabase(TKESLexer& lexer, int code);
/// name {, name}
std::vector<std::string> ParseNameList(TKESLexer& lexer);

/// [[AS] alias]; empty without one.
std::string CheckPseudonym(TKESLexer& lexer);
/// [PASSWORD password]; empty without one. Raises `code` when the password is neither quoted nor a parameter.
std::string CheckPassword(TKESLexer& lexer, int code);
TKESTableName ParseTableName(TKESLexer& lexer, int passwordCode = 30238);

/// Raises 20260 unless the command has ended.
void RequireEndOfCommand(const TKESLexer& lexer);

}  // namespace kes
