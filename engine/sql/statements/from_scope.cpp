#include "engine/sql/statements/from_scope.hpp"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {

using platform::SameText;

/// Resolves the names of one expression by the rules of its clause, and notes the columns that it reads.
class TKESFromScope::TBinder final : public TKESScope {
public:
    TBinder(const TKESFromScope& scope, const TKESNameRules& rules) : LScope(scope), LRules(rules) {}

    TKESColumn& Resolve(const TKESColumnName& written, TKESColumnUse use) override {
        const TKESColumnName& name = LRules.IsCondition ? LScope.ReplacePseudonym(written) : written;
        if (LRules.IsCondition && LScope.LOuter && LScope.Matches(name, LRules.Tables, TQualifier::Exposed).empty()) {
            if (TKESColumn* outer = LScope.LOuter->FindForSubquery(name)) return *outer;
        }
        TKESFieldLink* field = LScope.Find(name, LRules.Tables);
        if (!field && name.TableName.empty() && LRules.FindComputed) field = LRules.FindComputed(name.FieldName);
        if (!field) LRules.RaiseNotFound(name);
        if (use == TKESColumnUse::Plain && LRules.OnPlainUse) field = &LRules.OnPlainUse(name, *field);
        if (use == TKESColumnUse::InAggregate && LRules.OnAggregatedUse) LRules.OnAggregatedUse(*field);
        return *Fields.emplace_back(field);
    }

    TKESColumn* FindForSubquery(const TKESColumnName& name) override {
        TKESFieldLink* field = LScope.Find(name, LRules.Tables);
        if (field) Fields.push_back(field);
        return field;
    }

    TKESFieldLinks Fields;

private:
    const TKESFromScope& LScope;
    const TKESNameRules& LRules;
};

TKESFromScope::TKESFromScope(const std::vector<TKESSelectListItem>& selectList, TKESScope* outer)
    : LSelectList(selectList), LOuter(outer) {}

int TKESFromScope::AddTable(const TKESTableName& name, TKESNamedFields columns) {
    const int tableNo = TableCount();
    for (const TKESNamedField& column : columns) FTableNumbers.emplace(column.Field, tableNo);
    FTables.push_back({name.TableName, name.Pseudonym, std::move(columns)});
    return tableNo;
}

int TKESFromScope::TableOf(const TKESFieldLink& field) const {
    const auto found = FTableNumbers.find(&field);
    return found == FTableNumbers.end() ? -1 : found->second;
}

TKESNamedFields TKESFromScope::ColumnsOf(TKESTableRange range) const {
    TKESNamedFields columns;
    for (int i = range.Begin; i < std::min(range.End, TableCount()); ++i) {
        columns.insert(columns.end(), FTables[i].Columns.begin(), FTables[i].Columns.end());
    }
    return columns;
}

bool TKESFromScope::AnswersTo(const TTable& table, const std::string& tableName, TQualifier qualifier) {
    const bool goesByAlias = qualifier == TQualifier::Exposed && !table.Alias.empty();
    return tableName.empty() || SameText(tableName, goesByAlias ? table.Alias : table.TableName);
}

TKESFieldLinks TKESFromScope::Matches(const TKESColumnName& name, TKESTableRange range, TQualifier qualifier) const {
    TKESFieldLinks matches;
    for (int i = range.Begin; i < std::min(range.End, TableCount()); ++i) {
        if (!AnswersTo(FTables[i], name.TableName, qualifier)) continue;
        if (TKESFieldLink* field = FindField(FTables[i].Columns, name.FieldName)) matches.push_back(field);
    }
    return matches;
}

TKESFieldLink* TKESFromScope::Find(const TKESColumnName& name, TKESTableRange range) const {
    TKESFieldLinks matches = Matches(name, range, TQualifier::Exposed);
    if (matches.empty()) matches = Matches(name, range, TQualifier::Hidden);
    if (!matches.empty()) return matches.front();
    if (!name.TableName.empty() || TableCount() == 1) return nullptr;

    // A column also answers to the name that "*" would show it under.
    TKESNamedFields columns = ColumnsOf(range);
    MakeFieldNamesUnique(columns);
    return FindField(columns, name.FieldName);
}

TKESFieldLinks TKESFromScope::FindInCondition(const TKESColumnName& name, TKESTableRange range) const {
    return Matches(ReplacePseudonym(name), range, TQualifier::Exposed);
}

const TKESColumnName& TKESFromScope::ReplacePseudonym(const TKESColumnName& name) const {
    if (!name.TableName.empty()) return name;
    for (const TKESSelectListItem& item : LSelectList) {
        const bool isColumn = !item.IsExpression() && !item.AllFields();
        if (isColumn && !item.Pseudonym.empty() && SameText(item.Pseudonym, name.FieldName)) return *item.Column;
    }
    return name;
}

TKESNamedFields TKESFromScope::AllFields(const std::string& tableName) const {
    TKESNamedFields columns = ColumnsOf({});
    if (TableCount() > 1) MakeFieldNamesUnique(columns);
    const bool isExposed = std::ranges::any_of(
        FTables, [&](const TTable& table) { return AnswersTo(table, tableName, TQualifier::Exposed); });
    std::erase_if(columns, [&](const TKESNamedField& column) {
        const TTable& table = FTables[TableOf(*column.Field)];
        return !AnswersTo(table, tableName, isExposed ? TQualifier::Exposed : TQualifier::Hidden);
    });
    return columns;
}

/// A name that is taken grows to name_1, name_12, name_123 and so on. The columns that are no join keys go first, and
/// then all once more; programs know the columns of their joins by the names that this gives.
void TKESFromScope::MakeFieldNamesUnique(TKESNamedFields& columns) const {
    for (const bool renamesKeys : {false, true}) {
        std::unordered_set<std::string> taken;
        for (TKESNamedField& column : columns) {
            std::string key = platform::UpperCase(column.Name);
            if (taken.contains(key) && (renamesKeys || std::ranges::count(FJoinKeys, column.Field) == 0)) {
                for (int number = 1; taken.contains(key); ++number) {
                    const std::string suffix = number == 1 ? "_1" : std::to_string(number);
                    column.Name += suffix;
                    key += suffix;
                }
            }
            taken.insert(std::move(key));
        }
    }
}

TKESBoundExpression TKESFromScope::Bind(TKESExpression expression, const TKESNameRules& rules) const {
    TBinder binder(*this, rules);
    expression.Bind(binder);
    return {std::move(expression), std::move(binder.Fields)};
}

void RaiseFieldNotFound(const TKESColumnName& name) {
    throw EKESException(30197, "Field '%s.%s' not found", name.TableName, name.FieldName);
}

}  // namespace kes
