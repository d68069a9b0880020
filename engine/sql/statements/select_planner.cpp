#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/sql/operators/group_by.hpp"
#include "engine/sql/operators/sort.hpp"
#include "engine/sql/operators/table_expr.hpp"
#include "engine/sql/statements/from_planner.hpp"
#include "engine/sql/statements/query_planner.hpp"
#include "engine/sql/statements/select_list.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {
namespace {

using platform::UpperCase;

[[noreturn]] void RaiseWhereNotApplicable() {
    throw EKESException(30144, "Search condition is not applicable");
}

[[noreturn]] void RaiseHavingNotApplicable() {
    throw EKESException(20244, "'Having' condition is not applicable");
}

/// Plain columns of one table can have no other qualifier than that table.
void CheckQualifiersOfPlainSelect(const TKESSQLSelect& select) {
    const bool isOneTable = select.FromTables.size() == 1 && select.FromTables.front().TableType == attTable;
    if (!isOneTable || !select.GroupByFields.empty() ||
        std::ranges::any_of(select.SelectList, &TKESSelectListItem::IsExpression))
        return;
    const std::string tableName = UpperCase(select.FromTables.front().Name.TableName);
    const std::string alias = UpperCase(select.FromTables.front().Name.Pseudonym);
    for (const TKESSelectListItem& item : select.SelectList) {
        const std::string qualifier = UpperCase(item.Column->TableName);
        if (qualifier.empty() || qualifier == tableName || qualifier == alias) continue;
        throw EKESException(30327, "Invalid table name in reference. Table name = %s, table alias = %s, tname = %s",
                            tableName, alias, qualifier);
    }
}

/// Stacks the operators of one SELECT, each where it is needed:
///
///     tables and joins, with WHERE  ->  computed columns  ->  groups, with HAVING  ->  DISTINCT  ->  ORDER BY  ->  TOP
class TSelectPlanner {
public:
    TSelectPlanner(TKESSQLSelect& select, TKESSQLContext& context, TKESScope* outer)
        : LSelect(select),
          FScope(select.SelectList, outer),
          FFrom(context, FScope, select.FromTables),
          FList(select.SelectList, FScope),
          FIsGrouped(!select.GroupByFields.empty() || FList.IsAggregated()) {}

    TKESQueryPlan Plan(TKESPlanUse use) {
        ResolveGroupBy();
        FPlan.Root = FFrom.Build(BindWhere());
        BindHaving();
        FPlan.Columns = FList.Columns();
        FPlan.Table = FIsGrouped ? nullptr : FFrom.SoleTable();
        TKESSortKeys order = ResolveOrderBy(LSelect.OrderBySpecs, FPlan.Columns,
                                            [this](const TKESColumnName& name) { return FindSortField(name); });

        const bool hasTop = LSelect.TopRowCount >= 0;
        const bool showsTable = FPlan.Table && FList.IsPlain();
        // A table removes its own duplicates through an index, so they come out sorted wherever no copy is made.
        if (LSelect.Distinct && showsTable && (use != TKESPlanUse::Result || hasTop)) AppendColumns(order);
        if (use == TKESPlanUse::Live && showsTable && !hasTop &&
            (!LSelect.Distinct || order.size() == FPlan.Columns.size())) {
            FPlan.IsLive = true;
            FPlan.LiveOrder = std::move(order);
            FPlan.LiveDistinct = LSelect.Distinct;
            return std::move(FPlan);
        }

        AddComputingAndGrouping();
        const bool isOrdered = order.empty() || TryOrderByIndex(order);
        if (LSelect.Distinct) Add<TKESAODistinct>(FieldsOf(FPlan.Columns));
        if (!isOrdered) Add<TKESAOSort>(order);
        if (hasTop) Add<TKESAOSQLTopRowCount>(LSelect.FirstRowNo, LSelect.TopRowCount);
        return std::move(FPlan);
    }

private:
    template <class TOperator, class... TArguments>
    void Add(TArguments&&... arguments) {
        FPlan.Root = std::make_unique<TOperator>(std::move(FPlan.Root), std::forward<TArguments>(arguments)...);
    }

    bool IsGroupField(const TKESFieldLink* field) const { return std::ranges::count(FGroupFields, field) > 0; }
    bool IsComputed(const TKESFieldLink* field) const { return FScope.TableOf(*field) < 0; }

    void ResolveGroupBy() {
        for (std::size_t i = 0; i < LSelect.GroupByFields.size(); ++i) {
            const TKESColumnName& name = LSelect.GroupByFields[i];
            TKESFieldLink* field = FScope.Find(name);
            if (!field) field = FList.FindAlias(name.FieldName);
            if (!field || FList.IsAggregate(field)) {
                throw EKESException(
                    20245, "Invalid field for 'GROUP BY.' Table name = '%s', FieldName = '%s', i = %d, FieldExists = 0",
                    name.TableName, name.FieldName, i);
            }
            if (!IsGroupField(field)) FGroupFields.push_back(field);
        }
        FList.ComputeBy(TKESComputeStage::BeforeGrouping, FGroupFields);
        if (FIsGrouped) FList.RequireGrouped(FGroupFields);
    }

    TKESNameRules ConditionRules(void (*raiseNotApplicable)()) {
        return {.IsCondition = true,
                .FindComputed = [this](const std::string& name) { return FList.FindComputed(name); },
                .OnAggregatedUse =
                    [this](TKESFieldLink& field) { FList.ComputeBy(TKESComputeStage::BeforeGrouping, {&field}); },
                .RaiseNotFound = [raiseNotApplicable](const TKESColumnName&) { raiseNotApplicable(); }};
    }

    /// Returns the parts that the tables can test. One that reads a computed column waits for it, and one that needs
    /// an aggregate joins HAVING.
    std::vector<TKESConjunct> BindWhere() {
        const TKESNameRules rules = ConditionRules(RaiseWhereNotApplicable);
        std::vector<TKESConjunct> onTables;
        for (TKESExpression& expression : std::move(LSelect.SearchCondition).SplitConjuncts()) {
            const bool isAggregated = expression.IsAggregated();
            if (isAggregated && !FIsGrouped) RaiseWhereNotApplicable();
            TKESConjunct conjunct(std::move(expression), FScope, rules);
            const TKESFieldLinks& fields = conjunct.Bound.Fields;
            if (isAggregated || std::ranges::any_of(fields, [this](auto* field) { return FList.IsAggregate(field); })) {
                AddCondition(FHaving, std::move(conjunct.Bound), TKESComputeStage::BeforeHaving);
            } else if (std::ranges::any_of(fields, [this](auto* field) { return IsComputed(field); })) {
                AddCondition(FLateWhere, std::move(conjunct.Bound), TKESComputeStage::BeforeGrouping);
            } else {
                onTables.push_back(std::move(conjunct));
            }
        }
        return onTables;
    }

    void BindHaving() {
        if (LSelect.HavingCondition.IsEmpty()) return;
        if (!FIsGrouped) RaiseHavingNotApplicable();
        TKESNameRules rules = ConditionRules(RaiseHavingNotApplicable);
        rules.OnPlainUse = [this](const TKESColumnName& name, TKESFieldLink& field) -> TKESFieldLink& {
            if (IsGroupField(&field) || IsComputed(&field)) return field;
            // SUM(b) AS b: in a group the column b has no value, so the name means the sum.
            TKESFieldLink* computed = name.TableName.empty() ? FList.FindComputed(name.FieldName) : nullptr;
            if (!computed) RaiseFieldNotFound(name);
            return *computed;
        };
        AddCondition(FHaving, FScope.Bind(std::move(LSelect.HavingCondition), rules), TKESComputeStage::BeforeHaving);
    }

    void AddCondition(TKESExpression& condition, TKESBoundExpression part, TKESComputeStage stage) {
        FList.ComputeBy(stage, part.Fields);
        condition.AddAndMoveNodesFromExpression(part.Take());
    }

    TKESFieldLink* FindSortField(const TKESColumnName& name) const {
        const bool isBare = name.TableName.empty();
        if (TKESFieldLink* aliased = isBare ? FList.FindAlias(name.FieldName) : nullptr) return aliased;
        TKESFieldLink* field = FScope.Find(name);
        if (field && (!FIsGrouped || IsGroupField(field))) return field;
        return isBare ? FindField(FPlan.Columns, name.FieldName) : nullptr;
    }

    void AppendColumns(TKESSortKeys& order) const {
        for (const TKESNamedField& column : FPlan.Columns) {
            if (std::ranges::count(order, column.Field, &TKESSortKey::Field) == 0) order.push_back({column.Field});
        }
    }

    void AddComputingAndGrouping() {
        TKESProjection perRow = {FList.TakeComputed(TKESComputeStage::BeforeGrouping), std::move(FLateWhere)};
        TKESProjection perGroup = {FList.TakeComputed(TKESComputeStage::BeforeHaving), std::move(FHaving)};
        (FIsGrouped ? perGroup : perRow).AfterCondition = FList.TakeComputed(TKESComputeStage::Last);
        if (!perRow.FieldLinks().empty()) Add<TKESAOTableExpr>(std::move(perRow));
        if (FIsGrouped) Add<TKESAOGroupBy>(FGroupFields, std::move(perGroup));
    }

    bool TryOrderByIndex(const TKESSortKeys& order) const {
        const TKESIndexDef* index = FPlan.Table ? FPlan.Table->FindIndex(order) : nullptr;
        if (index) FPlan.Table->SetIndex(*index);
        return index != nullptr;
    }

    TKESSQLSelect& LSelect;
    TKESFromScope FScope;
    TKESFromPlanner FFrom;
    TKESSelectList FList;
    bool FIsGrouped;
    TKESFieldLinks FGroupFields;
    TKESExpression FLateWhere;
    TKESExpression FHaving;
    TKESQueryPlan FPlan;
};

}  // namespace

TKESQueryPlan PlanSelect(TKESSQLSelect& select, TKESSQLContext& context, TKESScope* outer, TKESPlanUse use) {
    CheckQualifiersOfPlainSelect(select);
    // On the heap, since subqueries plan one another recursively.
    return std::make_unique<TSelectPlanner>(select, context, outer)->Plan(use);
}

}  // namespace kes
