#pragma once

#include <memory>

#include "engine/sql/operators/result_table.hpp"
#include "engine/sql/statements/command.hpp"
#include "engine/sql/statements/query_planner.hpp"

namespace kes {

/// A statement that begins with SELECT or "(", with or without set operations. Its result is a temporary table, or for
/// a live query over one table that table itself.
class TKESSQLUnion final : public TKESSQLCommand {
public:
    TKESSQLUnion(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    void ExecuteLive();
    void ImportInto(const TKESIntoClause& into);

    TKESQueryExprNode FQuery;
    TKESQueryPlan FPlan;
    std::unique_ptr<TKESResultTable> FResultTable;
};

/// Executes `plan` into a new result table under share locks, and then closes the tables of the context.
std::unique_ptr<TKESResultTable> Materialize(TKESQueryPlan plan, TKESSQLContext& context);

}  // namespace kes
