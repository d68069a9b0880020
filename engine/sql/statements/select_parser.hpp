#pragma once

#include "engine/sql/statements/select_syntax.hpp"

// Each parser begins at the current token and stops at the first one that it cannot use.

namespace kes {

class TKESSQLContext;

/// SELECTs joined by UNION, EXCEPT, MINUS and INTERSECT, or just one.
TKESQueryExprNode ParseQueryExpression(TKESLexer& lexer, TKESSQLContext& context);
TKESSQLSelect ParseSelect(TKESLexer& lexer, TKESSQLContext& context);
/// The clauses of a SELECT from FROM on.
void ParseSelectFrom(TKESLexer& lexer, TKESSQLContext& context, TKESSQLSelect& select);
/// The clauses of a SELECT from WHERE on.
void ParseSelectWhere(TKESLexer& lexer, TKESSQLContext& context, TKESSQLSelect& select);

}  // namespace kes
