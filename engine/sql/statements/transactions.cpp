#include "engine/sql/statements/transactions.hpp"

#include "engine/components/database.hpp"

namespace kes {

TKESSQLStartTransaction::TKESSQLStartTransaction(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    lexer.RequireToken(30459);
    lexer.Expect(rwTRANSACTION, 30460);
    RequireEndOfCommand(lexer);
}

void TKESSQLStartTransaction::ExecSQL() {
    FContext.Database().StartTransaction();
}

TKESSQLCommit::TKESSQLCommit(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    while (!lexer.AtEnd() && !FFlush) FFlush = lexer.TakeToken().Is(rwFLUSH);
}

void TKESSQLCommit::ExecSQL() {
    FContext.Database().Commit(FFlush);
}

void TKESSQLRollback::ExecSQL() {
    FContext.Database().Rollback();
}

}  // namespace kes
