#include "engine/sql/lexer/scanner.hpp"

#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/base/exception.hpp"
#include "platform/base/text.hpp"

namespace kes {
namespace {

using platform::IsAsciiDigit;

bool IsOneOf(char c, std::string_view characters) {
    return std::find(characters.begin(), characters.end(), c) != characters.end();
}

bool IsWhitespace(char c) {
    return IsOneOf(c, " \t\r\n");
}

/// Whether `c` ends a word or a number. A quote does not: it goes on with the word before it.
bool IsSeparator(char c) {
    return IsOneOf(c, " ,()\t\r\n;><=/*:?|+-");
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

struct TPlace {
    int Line = 1;
    int Column = 1;
};

class TScanner {
public:
    TScanner(std::string_view script, const TKESSQLParams* params) : FScript(script), LParams(params) {}

    std::vector<TSQLCommand> Scan() {
        while (SkipToToken()) {
            if (Accept(';')) {
                EndCommand();
            } else {
                ScanToken(FCommand.emplace_back(TToken{.LineNum = FPlace.Line, .ColumnNum = FPlace.Column}));
            }
        }
        EndCommand();
        return std::move(FCommands);
    }

private:
    bool AtEnd() const { return FPosition >= FScript.size(); }
    /// A blank past the end of the script.
    char Peek(std::size_t ahead = 0) const {
        return FPosition + ahead < FScript.size() ? FScript[FPosition + ahead] : ' ';
    }
    bool LookingAt(std::string_view text) const { return FScript.substr(FPosition).starts_with(text); }

    char Take() {
        const char c = FScript[FPosition++];
        if (c == '\n') {
            FPlace = {FPlace.Line + 1, 1};
        } else if (c != '\r' && !IsUtf8Continuation(c)) {
            ++FPlace.Column;
        }
        return c;
    }

    bool Accept(char c) {
        if (AtEnd() || Peek() != c) return false;
        Take();
        return true;
    }

    void SkipComment(std::string_view closing) {
        Take();
        Take();
        while (!AtEnd() && !LookingAt(closing)) Take();
        for (const char c : closing) Accept(c);
    }

    /// False at the end of the script.
    bool SkipToToken() {
        while (!AtEnd()) {
            if (IsWhitespace(Peek())) {
                Take();
            } else if (LookingAt("--")) {
                SkipComment("\n");
            } else if (LookingAt("/*")) {
                SkipComment("*/");
            } else {
                return true;
            }
        }
        return false;
    }

    void ScanToken(TToken& token) {
        const char c = Peek();
        if (IsAsciiDigit(c) || (c == '.' && IsAsciiDigit(Peek(1)))) {
            ScanNumber(token);
        } else if (IsOneOf(c, "(),.")) {
            ScanPunctuation(token);
        } else if (IsOneOf(c, "+-*/=<>|")) {
            ScanOperator(token);
        } else if (IsOneOf(c, "'\"[`")) {
            token.TokenType = c == '[' ? tktBracketedString : c == '`' ? tktString : tktQuotedString;
            ScanDelimited(token);
        } else {
            ScanWord(token);
        }
    }

    void ScanNumber(TToken& token) {
        token.TokenType = tktInt;
        for (char previous = ' ';; token.Text += previous = Take()) {
            const char c = Peek();
            const bool isExponentSign = IsOneOf(c, "+-") && IsOneOf(previous, "Ee") && !LookingAt("--");
            if (IsOneOf(c, ".Ee") || isExponentSign) {
                token.TokenType = tktFloat;
            } else if (IsSeparator(c)) {
                return;
            } else if (!IsAsciiDigit(c)) {
                RaiseInvalidNumericSymbol();
            }
        }
    }

    [[noreturn]] void RaiseInvalidNumericSymbol() const {
        std::size_t length = 1;
        while (IsUtf8Continuation(Peek(length))) ++length;
        throw EKESException(30062, "Invalid numeric symbol '%s' at line %d, column %d",
                            FScript.substr(FPosition, length), FPlace.Line, FPlace.Column);
    }

    void ScanPunctuation(TToken& token) {
        if (Peek() == '(') {
            token.TokenType = tktLeftParenthesis;
            ++FDepth;
            FLastOpening = FPlace;
        } else if (Peek() == ')') {
            token.TokenType = tktRightParenthesis;
            --FDepth;
            FLastClosing = FPlace;
        } else {
            token.TokenType = Peek() == ',' ? tktComma : tktDot;
        }
        token.Text = Take();
    }

    void ScanOperator(TToken& token) {
        const bool isPair = LookingAt("<=") || LookingAt(">=") || LookingAt("<>") || LookingAt("||");
        token.TokenType = tktOperator;
        token.Text = Take();
        if (isPair) token.Text += Take();
    }

    /// Appends what stands between the delimiters to the token's text.
    void ScanDelimited(TToken& token) {
        const char opening = Take();
        const char closing = opening == '[' ? ']' : opening;
        while (!AtEnd()) {
            if (opening == '`' && Accept('\\')) {
                if (!AtEnd()) token.Text += Take();
                continue;
            }
            const char c = Take();
            if (c == closing && !Accept(closing)) return;
            token.Text += c;
        }
        // The string has swallowed the rest of the script, so a parenthesis that is still open is reported first.
        CheckParentheses();
        throw EKESException(30061, "Unterminated string at line %d, column %d", token.LineNum, token.ColumnNum);
    }

    void ScanWord(TToken& token) {
        const char first = Take();
        token.Text = first;
        if (first == ':' && IsOneOf(Peek(), "'\"[")) {
            ScanDelimited(token);
        } else {
            while (!IsSeparator(Peek()) && Peek() != '.') token.Text += Take();
        }

        if (LParams && IsOneOf(first, ":?")) {
            BindParameter(token);
        } else {
            token.ReservedWord = FindReservedWord(token.Text);
            token.TokenType = token.Is(rwNone) ? tktString : tktReservedWord;
        }
    }

    void BindParameter(TToken& token) {
        const TKESSQLParam* param = nullptr;
        if (token.Text.front() == ':') {
            token.Text.erase(0, 1);
            param = GetParamByName(*LParams, token.Text);
        } else if (LParams->empty()) {
            token.Text.clear();
        } else {
            param = &platform::CheckedItem(*LParams, FPositionalCount++);
            token.Text = "Param" + std::to_string(FPositionalCount);
        }
        if (!param) throw EKESException(30358, "Value for parameter '%s' not found", token.Text);
        token.TokenType = tktParameter;
        token.ParamValue = std::make_shared<const TKESVariant>(param->Value);
    }

    void CheckParentheses() const {
        if (FDepth > 0) {
            throw EKESException(30059, "Missing symbol ')' at line %d, column %d", FLastOpening.Line,
                                FLastOpening.Column);
        }
        if (FDepth < 0) {
            throw EKESException(30060, "Unexpected symbol ')' found at line %d, column %d", FLastClosing.Line,
                                FLastClosing.Column);
        }
    }

    void EndCommand() {
        if (FCommand.empty()) return;
        CheckParentheses();
        FCommand.push_back({.LineNum = FCommand.back().LineNum, .ColumnNum = FCommand.back().ColumnNum});
        FCommands.push_back(std::exchange(FCommand, {}));
    }

    std::string_view FScript;
    const TKESSQLParams* LParams;
    std::size_t FPosition = 0;
    TPlace FPlace;
    int FPositionalCount = 0;

    std::vector<TSQLCommand> FCommands;
    TSQLCommand FCommand;
    int FDepth = 0;
    TPlace FLastOpening;
    TPlace FLastClosing;
};

}  // namespace

std::vector<TSQLCommand> ScanScript(std::string_view script, const TKESSQLParams* params) {
    return TScanner(script, params).Scan();
}

}  // namespace kes
