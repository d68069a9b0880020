#pragma once

#include <memory>
#include <string>

#include "engine/sql/expression/scope.hpp"
#include "engine/sql/expression/subquery.hpp"

namespace kes {

class TKESLexer;

/// What an expression needs of the statement that it stands in. Dataset filters and default values stand in none.
class TKESStatementContext {
public:
    virtual ~TKESStatementContext() = default;

    /// Parses the query expression that begins at the current token, SELECT or "(", and stops at the first token that
    /// is no part of it. Opens nothing, so the result may be thrown away.
    virtual std::unique_ptr<TKESSubquery> ParseSubquery(TKESLexer& lexer) = 0;

    /// LASTAUTOINC as a column: opens the table, and reads the number anew for each Value. Raises 30337 when the table
    /// has no such column.
    virtual std::unique_ptr<TKESColumn> OpenLastAutoinc(const TKESColumnName& column, bool inMemory) = 0;
};

}  // namespace kes
