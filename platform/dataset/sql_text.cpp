#include "platform/dataset/sql_text.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/base/letter_case.hpp"
#include "platform/base/text.hpp"

namespace platform {
namespace {

constexpr std::string_view Blanks = " \t\r\n";
constexpr std::string_view Signs = ";<>=(),/*:?|.+-";

struct TPiece {
    enum class TKind : std::uint8_t { Word, Delimited, Marker, Sign };

    bool Is(std::string_view text) const {
        return (Kind == TKind::Word || Kind == TKind::Sign) && SameAsciiText(Text, text);
    }
    bool IsName() const { return Kind == TKind::Word || Kind == TKind::Delimited; }

    TKind Kind;
    std::string Text;
    /// How many parentheses enclose it.
    int Depth;
};

/// Cuts an SQL text into pieces.
class TSplitter {
public:
    explicit TSplitter(std::string_view sql) : FRest(sql) {}

    std::vector<TPiece> Split() {
        std::vector<TPiece> pieces;
        while (!FRest.empty()) {
            if (Skip("--")) {
                SkipPast("\n");
            } else if (Skip("/*")) {
                SkipPast("*/");
            } else if (StartsWithOneOf(Blanks)) {
                Take();
            } else {
                pieces.push_back(TakePiece());
            }
        }
        return pieces;
    }

private:
    bool StartsWithOneOf(std::string_view characters) const {
        return !FRest.empty() && characters.find(FRest.front()) != std::string_view::npos;
    }

    bool Skip(std::string_view text) {
        if (!FRest.starts_with(text)) return false;
        FRest.remove_prefix(text.size());
        return true;
    }

    void SkipPast(std::string_view text) {
        while (!FRest.empty() && !Skip(text)) Take();
    }

    char Take() {
        const char c = FRest.front();
        FRest.remove_prefix(1);
        return c;
    }

    TPiece TakePiece() {
        using enum TPiece::TKind;
        if (StartsWithOneOf("'\"[`")) return {Delimited, TakeDelimited(), FDepth};
        if (Skip(":")) return {Marker, StartsWithOneOf("'\"[") ? TakeDelimited() : TakeWord(), FDepth};
        if (Skip("?")) return {Marker, {}, FDepth};
        if (!StartsWithOneOf(Signs)) return {Word, TakeWord(), FDepth};
        const char sign = Take();
        FDepth += int{sign == '('} - int{sign == ')'};
        return {Sign, std::string(1, sign), FDepth};
    }

    std::string TakeWord() {
        std::string word;
        while (!FRest.empty() && !StartsWithOneOf(Blanks) && !StartsWithOneOf(Signs)) word += Take();
        return word;
    }

    std::string TakeDelimited() {
        const char opening = Take();
        const char closing = opening == '[' ? ']' : opening;
        std::string text;
        while (!FRest.empty()) {
            char c = Take();
            if (c == closing && !Skip({&closing, 1})) break;
            if (opening == '`' && c == '\\' && !FRest.empty()) c = Take();
            text += c;
        }
        return text;
    }

    std::string_view FRest;
    int FDepth = 0;
};

/// The pieces that follow the first `keyword` outside all parentheses.
std::vector<TPiece> PiecesAfter(std::string_view keyword, std::string_view sql) {
    std::vector<TPiece> pieces = TSplitter(sql).Split();
    const auto found =
        std::ranges::find_if(pieces, [&](const TPiece& each) { return each.Depth == 0 && each.Is(keyword); });
    pieces.erase(pieces.begin(), found == pieces.end() ? found : found + 1);
    return pieces;
}

}  // namespace

std::vector<std::string> GetMarkersFromSQL(std::string_view sql) {
    std::vector<std::string> names;
    for (TPiece& piece : TSplitter(sql).Split()) {
        if (piece.Kind == TPiece::TKind::Marker) names.push_back(std::move(piece.Text));
    }
    return names;
}

std::string GetTableNameFromSQL(std::string_view sql) {
    const auto pieces = PiecesAfter("FROM", sql);
    return !pieces.empty() && pieces.front().IsName() ? pieces.front().Text : std::string();
}

std::optional<TIndexDef> GetOrderFromSQL(std::string_view sql) {
    std::vector<std::string> fields;
    std::vector<std::string> descending;
    bool nameExpected = true;
    for (const TPiece& piece : PiecesAfter("ORDER", sql)) {
        if (piece.Is(";")) break;
        if (piece.Is(".") && !fields.empty()) fields.pop_back();
        if (piece.Is("BY") || piece.Is(",") || piece.Is(".")) {
            nameExpected = true;
        } else if (std::exchange(nameExpected, false)) {
            fields.push_back(piece.Text);
        } else if (piece.Is("DESC")) {
            descending.push_back(fields.back());
        }
    }
    if (fields.empty()) return std::nullopt;
    return TIndexDef{.Fields = Join(fields, ";"), .DescFields = Join(descending, ";")};
}

}  // namespace platform
