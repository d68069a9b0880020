#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/reserved_words.hpp"

namespace kes {

class TKESVariant;

enum TTokenType : std::uint8_t {
    tktNone,             ///< past the end of the command
    tktString,           ///< a word that is not reserved, or anything in back quotes
    tktQuotedString,     ///< 'text' or "text"
    tktBracketedString,  ///< [name]
    tktInt,
    tktFloat,
    tktReservedWord,
    tktParameter,  ///< :name, :"name", :[name] or ?
    tktLeftParenthesis,
    tktRightParenthesis,
    tktComma,
    tktDot,
    tktOperator,  ///< + - * / = < > <= >= <> | ||
};

struct TToken {
    TTokenType TokenType = tktNone;
    /// rwNone unless the type is tktReservedWord.
    TReservedWord ReservedWord = rwNone;
    /// As written, without the delimiters of a quoted token and the colon of a parameter; "Param1" for the first "?".
    std::string Text;
    /// A parameter's value as it was when the script was scanned; null for every other token.
    std::shared_ptr<const TKESVariant> ParamValue;
    /// Where the token begins, from 1.
    int LineNum = 1;
    int ColumnNum = 1;

    bool Is(TTokenType type) const { return TokenType == type; }
    bool Is(TReservedWord word) const { return ReservedWord == word; }
    /// Whether the token is that operator; a quoted sign is none.
    bool Is(std::string_view sign) const { return TokenType == tktOperator && Text == sign; }
    /// Whether an expression reads the token as a name.
    bool IsIdentifier() const { return Is(tktString) || Is(tktBracketedString); }
};

/// The tokens of one statement: at least one, and then a tktNone that has the position of the last.
using TSQLCommand = std::vector<TToken>;

}  // namespace kes
