#pragma once

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/sql/operators/table.hpp"
#include "engine/sql/statements/select_syntax.hpp"

namespace kes {

class TKESSQLContext;

enum class TKESPlanUse : std::uint8_t {
    /// The rows go into a result table.
    Result,
    /// Likewise, unless the base table itself can be the result.
    Live,
    /// The rows go to another operator or to an expression.
    Nested,
};

struct TKESQueryPlan {
    std::unique_ptr<TKESAO> Root;
    /// Whoever reads one marks it as used.
    TKESNamedFields Columns;
    /// The table when each row stands for one record of one base table; else null.
    TKESAOTable* Table = nullptr;

    /// The root is the table, and order and DISTINCT are left to its cursor: see TKESAOTable::ExecuteLive.
    bool IsLive = false;
    TKESSortKeys LiveOrder;
    bool LiveDistinct = false;
};

/// Opens the tables of a query and makes its operators, taking the expressions out of `query`. `outer` is the scope of
/// the enclosing query, or null. The plan must not outlive the context.
TKESQueryPlan PlanQuery(TKESQueryExprNode& query, TKESSQLContext& context, TKESScope* outer, TKESPlanUse use);
TKESQueryPlan PlanSelect(TKESSQLSelect& select, TKESSQLContext& context, TKESScope* outer, TKESPlanUse use);

/// The keys of an ORDER BY. A position means one of `columns`, and a name what `find` gives. Only the first mention of
/// a column counts. Raises 20243 for a bad position and 30195 when `find` gives null.
TKESSortKeys ResolveOrderBy(const std::vector<TKESSortSpecification>& specs, const TKESNamedFields& columns,
                            const std::function<TKESFieldLink*(const TKESColumnName&)>& find);

/// `name`, or else the first of name_1, name_2 and so on that is not in `taken`, to which it is added in upper case.
std::string TakeUniqueName(const std::string& name, std::unordered_set<std::string>& taken);
void MakeNamesUnique(TKESNamedFields& columns);

}  // namespace kes
