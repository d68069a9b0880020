#pragma once

#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sql/operators/operator.hpp"
#include "engine/sql/statements/select_syntax.hpp"

namespace kes {

/// Consecutive tables of a FROM clause, which are numbered from left to right; all of them by default.
struct TKESTableRange {
    int Begin = 0;
    int End = std::numeric_limits<int>::max();
};

/// What the names in one clause of a SELECT may refer to.
struct TKESNameRules {
    TKESTableRange Tables;
    /// A condition sees the enclosing query, and the alias of a plain column hides a column of that name from it.
    bool IsCondition = false;
    /// Is asked for an unqualified name that is no column; gives a computed column or null.
    std::function<TKESFieldLink*(const std::string& name)> FindComputed;
    /// Sees each name that the expression itself reads outside its aggregates, and gives the column to read instead.
    std::function<TKESFieldLink&(const TKESColumnName& name, TKESFieldLink& found)> OnPlainUse;
    /// Sees each column that the expression reads inside an aggregate.
    std::function<void(TKESFieldLink& field)> OnAggregatedUse;
    /// Raises the error for a name that means nothing.
    std::function<void(const TKESColumnName& name)> RaiseNotFound;
};

/// The tables of one SELECT and the names of their columns. A name that several tables have means the first of them.
class TKESFromScope {
public:
    /// `outer` is the scope of the enclosing query, or null. Both arguments outlive this object.
    TKESFromScope(const std::vector<TKESSelectListItem>& selectList, TKESScope* outer);

    TKESScope* Outer() const { return LOuter; }

    /// Returns the table's number. A derived table has only an alias.
    int AddTable(const TKESTableName& name, TKESNamedFields columns);
    int TableCount() const { return static_cast<int>(FTables.size()); }
    const std::string& TableName(int tableNo) const { return FTables[tableNo].TableName; }
    /// The number of the table that has `field`; -1 for a column that the select list computes.
    int TableOf(const TKESFieldLink& field) const;
    TKESNamedFields ColumnsOf(TKESTableRange range) const;

    /// The column of these tables that `name` refers to, or null.
    TKESFieldLink* Find(const TKESColumnName& name, TKESTableRange range = {}) const;
    /// The columns of these tables that `name` may mean in a condition.
    TKESFieldLinks FindInCondition(const TKESColumnName& name, TKESTableRange range = {}) const;
    /// The columns of `tableName`.*, or of all tables, under names that are unique among all tables.
    TKESNamedFields AllFields(const std::string& tableName) const;
    /// Notes that a join compares `field`, which bears on the names of AllFields.
    void MarkJoinKey(const TKESFieldLink& field) { FJoinKeys.push_back(&field); }

    TKESBoundExpression Bind(TKESExpression expression, const TKESNameRules& rules) const;

private:
    class TBinder;

    struct TTable {
        std::string TableName;
        std::string Alias;
        TKESNamedFields Columns;
    };

    /// A table answers to its alias, or to its name when it has none. Only as a last resort does it answer to the name
    /// that its alias hides.
    enum class TQualifier : std::uint8_t { Exposed, Hidden };

    static bool AnswersTo(const TTable& table, const std::string& tableName, TQualifier qualifier);
    TKESFieldLinks Matches(const TKESColumnName& name, TKESTableRange range, TQualifier qualifier) const;
    const TKESColumnName& ReplacePseudonym(const TKESColumnName& name) const;
    void MakeFieldNamesUnique(TKESNamedFields& columns) const;

    const std::vector<TKESSelectListItem>& LSelectList;
    TKESScope* LOuter;
    std::vector<TTable> FTables;
    std::unordered_map<const TKESFieldLink*, int> FTableNumbers;
    std::vector<const TKESFieldLink*> FJoinKeys;
};

/// Raises 30197.
[[noreturn]] void RaiseFieldNotFound(const TKESColumnName& name);

}  // namespace kes
