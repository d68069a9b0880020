#include "engine/sql/statements/processor.hpp"

#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/delete.hpp"
#include "engine/sql/statements/index_ddl.hpp"
#include "engine/sql/statements/insert.hpp"
#include "engine/sql/statements/select.hpp"
#include "engine/sql/statements/table_ddl.hpp"
#include "engine/sql/statements/transactions.hpp"
#include "engine/sql/statements/update.hpp"

namespace kes {
namespace {

using TCommandPtr = std::unique_ptr<TKESSQLCommand>;

template <class TCommand>
TCommandPtr Parse(TKESLexer& lexer, TKESQuery& query) {
    return std::make_unique<TCommand>(lexer, query);
}

struct TStatementKind {
    TReservedWord Verb;
    /// rwNone when the verb says it all.
    TReservedWord Object;
    /// Begins after the verb.
    TCommandPtr (*Parse)(TKESLexer&, TKESQuery&);
};

constexpr TStatementKind StatementKinds[] = {
    {rwINSERT, rwNone, Parse<TKESSQLInsert>},          {rwUPDATE, rwNone, Parse<TKESSQLUpdate>},
    {rwDELETE, rwNone, Parse<TKESSQLDelete>},          {rwCREATE, rwTABLE, Parse<TKESDDLCreateTable>},
    {rwCREATE, rwUNIQUE, Parse<TKESDDLCreateIndex>},   {rwCREATE, rwINDEX, Parse<TKESDDLCreateIndex>},
    {rwDROP, rwTABLE, Parse<TKESDDLDropTable>},        {rwDROP, rwINDEX, Parse<TKESDDLDropIndex>},
    {rwALTER, rwTABLE, Parse<TKESDDLAlterTable>},      {rwRENAME, rwNone, Parse<TKESDDLRenameTable>},
    {rwTRUNCATE, rwNone, Parse<TKESDDLTruncateTable>}, {rwSTART, rwNone, Parse<TKESSQLStartTransaction>},
    {rwCOMMIT, rwNone, Parse<TKESSQLCommit>},          {rwROLLBACK, rwNone, Parse<TKESSQLRollback>},
};

/// The codes for a verb that is followed by another word than its objects, or by none.
constexpr struct {
    TReservedWord Verb;
    int WrongWordCode;
    int EndCode;
} MissingObjectCodes[] = {{rwCREATE, 30147, 30148}, {rwDROP, 30149, 30150}, {rwALTER, 30151, 30152}};

TCommandPtr ParseNextCommand(TKESLexer& lexer, TKESQuery& query) {
    if (lexer.At(rwSELECT) || lexer.At(tktLeftParenthesis)) return Parse<TKESSQLUnion>(lexer, query);
    for (const TStatementKind& kind : StatementKinds) {
        if (lexer.At(kind.Verb) && (kind.Object == rwNone || lexer.LookNextToken().Is(kind.Object))) {
            lexer.TakeToken();
            return kind.Parse(lexer, query);
        }
    }
    for (const auto& codes : MissingObjectCodes) {
        if (!lexer.Accept(codes.Verb)) continue;
        lexer.RequireToken(codes.EndCode);
        lexer.RaiseMissing(codes.WrongWordCode, "Object type keyword");
    }
    lexer.RaiseMissing(lexer.At(tktReservedWord) ? 30153 : 30154, "SQL token");
}

}  // namespace

TKESSQLProcessor::TKESSQLProcessor(TKESQuery& query) : LQuery(query) {}

TKESSQLProcessor::~TKESSQLProcessor() = default;

TKESQueryResult TKESSQLProcessor::OpenQuery(const std::string& sql, const TKESSQLParams& params) {
    FRowsAffected = 0;
    FCommand.reset();
    TKESLexer lexer(sql, params);
    if (lexer.NumCommands() == 0) throw EKESException(30145, "Blank SQL command");
    while (lexer.GetNextCommand()) {
        // The tables of the previous statement must be closed before this one can drop or alter them.
        FCommand.reset();
        TCommandPtr command = ParseNextCommand(lexer, LQuery);
        command->ExecSQL();
        FRowsAffected += command->RowsAffected();
        FCommand = std::move(command);
    }
    return FCommand->Result();
}

void TKESSQLProcessor::ExecuteQuery(const std::string& sql, const TKESSQLParams& params) {
    OpenQuery(sql, params);
    FCommand.reset();
}

}  // namespace kes
