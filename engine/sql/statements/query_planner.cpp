#include "engine/sql/statements/query_planner.hpp"

#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/sql/operators/sort.hpp"
#include "engine/sql/operators/union.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"

namespace kes {
namespace {

std::vector<TKESColumnPair> PairColumns(const TKESQueryExprNode& operation, const TKESNamedFields& left,
                                        const TKESNamedFields& right) {
    std::vector<TKESColumnPair> pairs;
    if (operation.CorrespondingFields.empty()) {
        for (std::size_t i = 0; i < left.size(); ++i) {
            TKESFieldLink* atPosition = i < right.size() ? right[i].Field : nullptr;
            pairs.push_back(
                {left[i].Name, left[i].Field, operation.Corresponding ? FindField(right, left[i].Name) : atPosition});
        }
    }
    for (const std::string& name : operation.CorrespondingFields) {
        const auto found =
            std::ranges::find_if(left, [&](const auto& column) { return platform::SameText(column.Name, name); });
        if (found != left.end()) pairs.push_back({found->Name, found->Field, FindField(right, name)});
    }

    const bool keepsEveryType = operation.UnionType == autUnion && !operation.All;
    const auto isKept = [&](const TKESFieldLink* field) {
        return field && (keepsEveryType || IsScalarAdvancedFieldType(field->FieldType()));
    };
    std::erase_if(pairs, [&](const TKESColumnPair& pair) { return !isKept(pair.Left) || !isKept(pair.Right); });
    if (pairs.empty()) throw EKESException(10339, "Empty field list, item count = 0");
    return pairs;
}

TKESQueryPlan PlanSetOperation(TKESQueryExprNode& operation, TKESSQLContext& context, TKESScope* outer) {
    TKESQueryPlan left = PlanQuery(*operation.Left, context, outer, TKESPlanUse::Nested);
    TKESQueryPlan right = PlanQuery(*operation.Right, context, outer, TKESPlanUse::Nested);
    TKESQueryPlan plan = {.Root = std::make_unique<TKESAOUnion>(std::move(left.Root), std::move(right.Root),
                                                                operation.UnionType, operation.All,
                                                                PairColumns(operation, left.Columns, right.Columns))};
    for (TKESFieldLink* field : plan.Root->FieldLinks()) plan.Columns.push_back({field->FieldName(), field});
    MakeNamesUnique(plan.Columns);
    return plan;
}

TKESFieldLink* ColumnAt(std::int64_t position, const TKESNamedFields& columns) {
    if (position < 1 || position > std::ssize(columns)) {
        throw EKESException(20243, "Invalid field number in ORDER BY clause: %d", position);
    }
    return columns[position - 1].Field;
}

}  // namespace

TKESQueryPlan PlanQuery(TKESQueryExprNode& query, TKESSQLContext& context, TKESScope* outer, TKESPlanUse use) {
    TKESQueryPlan plan = query.SelectCommand ? PlanSelect(*query.SelectCommand, context, outer, use)
                                             : PlanSetOperation(query, context, outer);
    if (query.OrderBySpecs.empty()) return plan;

    const TKESSortKeys keys = ResolveOrderBy(query.OrderBySpecs, plan.Columns, [&](const TKESColumnName& name) {
        return name.TableName.empty() ? FindField(plan.Columns, name.FieldName) : nullptr;
    });
    plan.Root = std::make_unique<TKESAOSort>(std::move(plan.Root), keys);
    return plan;
}

TKESSortKeys ResolveOrderBy(const std::vector<TKESSortSpecification>& specs, const TKESNamedFields& columns,
                            const std::function<TKESFieldLink*(const TKESColumnName&)>& find) {
    TKESSortKeys keys;
    for (const auto& [name, descending] : specs) {
        const auto position = name.TableName.empty() ? platform::TryStrToInt64(name.FieldName) : std::nullopt;
        TKESFieldLink* field = position ? ColumnAt(*position, columns) : find(name);
        if (!field) throw EKESException(30195, "Column '%s' from ORDER BY clause not found", name.FieldName);
        if (std::ranges::count(keys, field, &TKESSortKey::Field) == 0) keys.push_back({field, descending});
    }
    return keys;
}

std::string TakeUniqueName(const std::string& name, std::unordered_set<std::string>& taken) {
    std::string candidate = name;
    for (int number = 1; !taken.insert(platform::UpperCase(candidate)).second; ++number) {
        candidate = name + "_" + std::to_string(number);
    }
    return candidate;
}

void MakeNamesUnique(TKESNamedFields& columns) {
    std::unordered_set<std::string> taken;
    for (TKESNamedField& column : columns) column.Name = TakeUniqueName(column.Name, taken);
}

}  // namespace kes
