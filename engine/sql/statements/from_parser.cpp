#include "engine/sql/statements/from_parser.hpp"

#include <algorithm>
#include <utility>

#include "engine/sql/statements/select_parser.hpp"
#include "engine/sql/statements/sql_context.hpp"

namespace kes {
namespace {

constexpr TReservedWord JoinWords[] = {rwCROSS, rwNATURAL, rwINNER, rwLEFT, rwRIGHT, rwFULL, rwOUTER, rwJOIN};

/// A parameter may name the database too, in the form "database".table.
void SplitQuotedDatabase(TKESTableName& name) {
    const std::size_t closingQuote = name.TableName.find('"', 1);
    if (!name.TableName.starts_with('"') || closingQuote == std::string::npos) return;
    name.DatabaseName = name.TableName.substr(1, closingQuote - 1);
    name.TableName.erase(0, closingQuote + 2);
}

class TFromParser {
public:
    TFromParser(TKESLexer& lexer, TKESSQLContext& context) : LLexer(lexer), LContext(context) {}

    /// Raises `code` when no reference begins at the current token.
    TKESTableReference ParseTableReference(int code, std::string_view what = "Table name") {
        TKESTableReference reference = ParsePrimary(code, what);
        while (std::ranges::any_of(JoinWords, [this](TReservedWord word) { return LLexer.At(word); })) {
            MakeJoin(reference);
        }
        return reference;
    }

private:
    TKESTableReference ParsePrimary(int code, std::string_view what) {
        const auto nesting = LLexer.Nest();
        if (LLexer.At(rwSELECT)) {
            return {.TableType = attSubQuery,
                    .SubQuery = std::make_unique<TKESQueryExprNode>(ParseQueryExpression(LLexer, LContext))};
        }
        if (LLexer.Accept(tktLeftParenthesis)) {
            TKESTableReference reference = ParseTableReference(30179, "Field name");
            if (!LLexer.Accept(tktRightParenthesis)) LLexer.RaiseExpected(20260, ")");
            if (std::string alias = CheckPseudonym(LLexer); !alias.empty()) reference.Name.Pseudonym = std::move(alias);
            return reference;
        }

        const bool isParameter = LLexer.LookNextToken(LLexer.At(rwMEMORY) ? 1 : 0).Is(tktParameter);
        Require(LLexer, isParameter || IsNameOrWord(LLexer.GetCurrentToken()), code, what);
        LContext.CountTableReference(LLexer);
        TKESTableReference reference = {.Name = ParseTableName(LLexer, 30178)};
        if (isParameter) SplitQuotedDatabase(reference.Name);
        return reference;
    }

    /// Makes `reference` the left side of the join that begins at the current token.
    void MakeJoin(TKESTableReference& reference) {
        reference = {.TableType = attJoinedTable,
                     .LeftTable = std::make_unique<TKESTableReference>(std::move(reference))};
        ParseJoinWords(reference);
        reference.RightTable = std::make_unique<TKESTableReference>(ParseRightSide(reference));
        if (LLexer.Accept(rwON)) {
            reference.SearchCondition = TKESExpression::ParseForBooleanExpression(LLexer, &LContext);
        } else if (LLexer.Accept(rwUSING)) {
            LLexer.Expect(tktLeftParenthesis, 30167);
            reference.UsingFields = ParseNameList(LLexer);
            LLexer.Expect(tktRightParenthesis, 30167);
        }
    }

    void ParseJoinWords(TKESTableReference& join) {
        if (AcceptJoinWord(rwCROSS, 30168)) {
            join.JoinType = ajtCross;
        } else {
            join.NaturalJoin = AcceptJoinWord(rwNATURAL, 30169);
            if (!AcceptJoinWord(rwINNER, 30170)) {
                join.JoinType = AcceptJoinWord(rwLEFT, 30171)    ? ajtLeftOuter
                                : AcceptJoinWord(rwRIGHT, 30172) ? ajtRightOuter
                                : AcceptJoinWord(rwFULL, 30173)  ? ajtFullOuter
                                                                 : ajtInner;
                AcceptJoinWord(rwOUTER, 30174);
            }
        }
        LLexer.Expect(rwJOIN, 30175);
    }

    bool AcceptJoinWord(TReservedWord word, int code) {
        if (!LLexer.Accept(word)) return false;
        LLexer.RequireToken(30161);
        if (!LLexer.At(tktReservedWord)) LLexer.RaiseUnexpectedToken(code);
        return true;
    }

    /// While a join waits for its ON, further joins belong to its right side; CROSS and NATURAL wait for none.
    TKESTableReference ParseRightSide(const TKESTableReference& join) {
        const auto nesting = LLexer.Nest();
        if (join.JoinType == ajtCross || join.NaturalJoin) return ParsePrimary(30176, "Table name");
        return ParseTableReference(30176);
    }

    TKESLexer& LLexer;
    TKESSQLContext& LContext;
};

}  // namespace

std::vector<TKESTableReference> ParseFromClause(TKESLexer& lexer, TKESSQLContext& context) {
    lexer.Expect(rwFROM, 30184);
    TFromParser parser(lexer, context);
    std::vector<TKESTableReference> references;
    do {
        references.push_back(parser.ParseTableReference(references.empty() ? 30180 : 30181));
    } while (lexer.Accept(tktComma));
    return references;
}

}  // namespace kes
