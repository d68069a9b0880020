#pragma once

#include <vector>

#include "engine/sql/statements/select_syntax.hpp"

namespace kes {

class TKESSQLContext;

/// FROM reference {, reference}, where a reference is a table, a subquery or a join.
std::vector<TKESTableReference> ParseFromClause(TKESLexer& lexer, TKESSQLContext& context);

}  // namespace kes
