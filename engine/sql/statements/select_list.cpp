#include "engine/sql/statements/select_list.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/foundation/unique_name.hpp"
#include "engine/sql/statements/query_planner.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {
namespace {

using platform::SameText;

/// Without a limit, derived tables that each show "t.*, t.*" of the next would fill any memory from a few lines.
constexpr std::size_t MaxListedColumns = 4000;

[[noreturn]] void RaiseCannotFindField(const std::string& name) {
    throw EKESException(10305, "Cannot find field %s", name);
}

}  // namespace

TKESSelectList::TKESSelectList(std::vector<TKESSelectListItem>& items, const TKESFromScope& scope) : LScope(scope) {
    if (items.empty()) AddAllFields(nullptr);
    for (TKESSelectListItem& item : items) {
        if (item.IsExpression()) {
            AddComputed(item);
        } else if (item.AllFields()) {
            AddAllFields(&item);
        } else {
            AddColumn(item);
        }
        if (FColumns.size() > MaxListedColumns) throw EKESException(30509, "SQL command selects too many columns");
    }
}

void TKESSelectList::AddAllFields(const TKESSelectListItem* item) {
    const TKESNamedFields columns = LScope.AllFields(item ? item->Column->TableName : "");
    if (columns.empty()) RaiseCannotFindField("*");
    for (const TKESNamedField& column : columns) FColumns.push_back({item, column.Field});
}

void TKESSelectList::AddColumn(const TKESSelectListItem& item) {
    TKESFieldLink* field = LScope.Find(*item.Column);
    if (!field) RaiseCannotFindField(item.Column->FieldName);
    std::string name = item.Pseudonym;
    if (name.empty()) {
        const bool isRepeat = std::ranges::any_of(
            FColumns, [field](const TColumn& column) { return column.Field == field && !column.Name.empty(); });
        name = isRepeat ? NameOfRepeat(item.Column->FieldName) : item.Column->FieldName;
    }
    FColumns.push_back({&item, field, std::move(name)});
}

std::string TKESSelectList::NameOfRepeat(const std::string& fieldName) const {
    std::unordered_set<std::string> taken;
    for (const TColumn& column : FColumns) taken.insert(platform::UpperCase(column.Name));
    taken.insert(platform::UpperCase(fieldName));
    return TakeUniqueName(fieldName, taken);
}

void TKESSelectList::AddComputed(TKESSelectListItem& item) {
    TComputed computed = {.IsAggregate = item.ValueExpr.IsAggregated()};
    const TKESNameRules rules = {
        .FindComputed = [this](const std::string& name) { return FindAlias(name); },
        .OnPlainUse = [&](const TKESColumnName&, TKESFieldLink& field) -> TKESFieldLink& {
            computed.IsAggregate = computed.IsAggregate || IsAggregate(&field);
            return *computed.PlainReads.emplace_back(&field);
        },
        .OnAggregatedUse = [this](TKESFieldLink& field) { ComputeBy(TKESComputeStage::BeforeGrouping, {&field}); },
        .RaiseNotFound = RaiseFieldNotFound};
    TKESBoundExpression bound = LScope.Bind(std::move(item.ValueExpr), rules);
    computed.Reads = bound.Fields;

    const std::string name = item.Pseudonym.empty() ? MakeUniqueName("Expr") : item.Pseudonym;
    computed.Field = std::make_unique<TKESComputedField>(name, bound.Take());
    FColumns.push_back({&item, computed.Field.get(), name});
    FComputedNumbers.emplace(computed.Field.get(), FComputed.size());
    FComputed.push_back(std::move(computed));
}

TKESNamedFields TKESSelectList::Columns() const {
    TKESNamedFields columns;
    TKESNamedFields starred;
    std::size_t next = 0;
    for (const TColumn& column : FColumns) {
        if (!column.Name.empty()) {
            columns.push_back({column.Name, column.Field});
            continue;
        }
        if (next == starred.size()) {
            starred = LScope.AllFields(column.Item ? column.Item->Column->TableName : "");
            next = 0;
        }
        columns.push_back(starred[next++]);
    }
    MakeNamesUnique(columns);
    return columns;
}

bool TKESSelectList::IsPlain() const {
    std::unordered_set<const TKESFieldLink*> seen;
    return FComputed.empty() &&
           std::ranges::all_of(FColumns, [&](const TColumn& column) { return seen.insert(column.Field).second; });
}

bool TKESSelectList::IsAggregated() const {
    return std::ranges::any_of(FComputed, &TComputed::IsAggregate);
}

TKESFieldLink* TKESSelectList::FindAlias(const std::string& name) const {
    const auto found = std::ranges::find_if(FColumns, [&](const TColumn& column) {
        return !column.Name.empty() && !column.Item->Pseudonym.empty() && SameText(column.Name, name);
    });
    return found == FColumns.end() ? nullptr : found->Field;
}

TKESFieldLink* TKESSelectList::FindComputed(const std::string& name) const {
    TKESFieldLink* field = FindAlias(name);
    return ComputedOf(field) ? field : nullptr;
}

const TKESSelectList::TComputed* TKESSelectList::ComputedOf(const TKESFieldLink* field) const {
    const auto found = FComputedNumbers.find(field);
    return found == FComputedNumbers.end() ? nullptr : &FComputed[found->second];
}

bool TKESSelectList::IsAggregate(const TKESFieldLink* field) const {
    const TComputed* computed = ComputedOf(field);
    return computed && computed->IsAggregate;
}

void TKESSelectList::ComputeBy(TKESComputeStage stage, const TKESFieldLinks& fields) {
    for (TKESFieldLinks pending = fields; !pending.empty();) {
        const auto found = FComputedNumbers.find(pending.back());
        pending.pop_back();
        if (found == FComputedNumbers.end()) continue;
        TComputed& computed = FComputed[found->second];
        if (computed.Stage <= stage) continue;
        if (computed.IsAggregate && stage == TKESComputeStage::BeforeGrouping) {
            RaiseFieldNotFound({.FieldName = computed.Field->FieldName()});
        }
        computed.Stage = stage;
        pending.insert(pending.end(), computed.Reads.begin(), computed.Reads.end());
    }
}

void TKESSelectList::RequireGrouped(const TKESFieldLinks& groupFields) const {
    const auto isGrouped = [&](const TKESFieldLink* field) { return std::ranges::count(groupFields, field) > 0; };
    // A computed column answers for itself.
    const auto isSound = [&](const TKESFieldLink* field) { return isGrouped(field) || ComputedOf(field); };
    for (const TComputed& computed : FComputed) {
        if (isGrouped(computed.Field.get()) || std::ranges::all_of(computed.PlainReads, isSound)) continue;
        throw EKESException(20269,
                            "Expression (Name=\"%s\", DisplayName=\"%s\") cannot be used with GROUP BY. Possibly "
                            "expression is not aggregate, but it uses fields not included into group fields",
                            computed.Field->FieldName(), computed.Field->FieldName());
    }
    for (const auto& [item, field, name] : FColumns) {
        if (isSound(field)) continue;
        const TKESFieldLinks all = FieldsOf(LScope.ColumnsOf({}));
        const auto fieldNo = std::ranges::find(all, field) - all.begin();
        if (!item) {
            throw EKESException(
                10312, "Cannot access hidden field: table name = , field name = %s, display name = %s, FieldNo = %d",
                field->FieldName(), field->FieldName(), fieldNo);
        }
        throw EKESException(10342,
                            "Field is not included in GROUP BY list. Table name = '%s', Field name = '%s', "
                            "FieldNo = %d, Found field name = '%s'",
                            item->Column->TableName, item->Column->FieldName, fieldNo, field->FieldName());
    }
}

std::vector<std::unique_ptr<TKESComputedField>> TKESSelectList::TakeComputed(TKESComputeStage stage) {
    std::vector<std::unique_ptr<TKESComputedField>> fields;
    for (TComputed& computed : FComputed) {
        if (computed.Stage == stage) fields.push_back(std::move(computed.Field));
    }
    return fields;
}

}  // namespace kes
