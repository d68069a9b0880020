#include "engine/sql/statements/select.hpp"

#include <utility>

#include "engine/components/cursor_data_set.hpp"
#include "engine/components/database.hpp"
#include "engine/components/query.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/select_parser.hpp"
#include "platform/base/scope.hpp"

namespace kes {

TKESSQLUnion::TKESSQLUnion(TKESLexer& lexer, TKESQuery& query)
    : TKESSQLCommand(query), FQuery(ParseQueryExpression(lexer, FContext)) {
    RequireEndOfCommand(lexer);
}

void TKESSQLUnion::ExecSQL() {
    const bool requestLive = FContext.Query().RequestLive;
    const TKESSQLSelect* select = FQuery.SelectCommand.get();
    const TKESIntoClause* into = select && select->Into ? &*select->Into : nullptr;

    FPlan = PlanQuery(FQuery, FContext, nullptr, requestLive ? TKESPlanUse::Live : TKESPlanUse::Result);
    if (FPlan.IsLive) {
        ExecuteLive();
    } else {
        FResultTable = Materialize(std::move(FPlan), FContext);
        FResult = {.Cursor = &FResultTable->Cursor(), .ReadOnly = true};
    }
    if (!into) return;

    ImportInto(*into);
    if (FResultTable && (into->Immediate || select->TopRowCount >= 0)) {
        // The new table itself is the result.
        FResult = {.Cursor = &FContext.OpenTable(into->Table), .ReadOnly = !requestLive};
        FResultTable.reset();
    }
}

void TKESSQLUnion::ExecuteLive() {
    const auto locks = FContext.LockTables();
    FPlan.Table->ExecuteLive(FPlan.Columns, FPlan.LiveOrder, FPlan.LiveDistinct);
    TKESCursor& cursor = FPlan.Table->Cursor();
    FResult = {.Cursor = &cursor, .ReadOnly = cursor.Options().ReadOnly};
}

void TKESSQLUnion::ImportInto(const TKESIntoClause& into) {
    const platform::TScopedValue silent(FContext.Database().SilentMode, true);
    TKESCursorDataSet rows(*FResult.Cursor);
    rows.Open();
    std::string log;
    if (!FContext.CreateTableComponent(into.Table)->ImportTable(rows, log)) {
        throw EKESException(10403, "Error importing table. Cannot copy data due to error: %s\r\n", log);
    }
}

std::unique_ptr<TKESResultTable> Materialize(TKESQueryPlan plan, TKESSQLContext& context) {
    auto table = std::make_unique<TKESResultTable>(plan.Columns, context.DisableTempFiles());
    {
        const auto locks = context.LockTables();
        table->Materialize(*plan.Root);
    }
    plan = {};
    context.CloseTables();
    return table;
}

}  // namespace kes
