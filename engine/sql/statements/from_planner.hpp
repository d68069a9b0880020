#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/sql/operators/join.hpp"
#include "engine/sql/operators/table.hpp"
#include "engine/sql/statements/from_scope.hpp"

namespace kes {

class TKESSQLContext;

/// One operand of the ANDs of a WHERE or ON condition.
struct TKESConjunct {
    TKESConjunct(TKESExpression expression, const TKESFromScope& scope, const TKESNameRules& rules);

    /// The two names when it is "column = column".
    std::optional<std::pair<TKESColumnName, TKESColumnName>> Equality;
    TKESBoundExpression Bound;
};

/// Makes the operators of a FROM clause, and gives each condition to the lowest of them that can test it: an equality
/// between two sides becomes a key of their join, anything else a filter.
class TKESFromPlanner {
public:
    /// Opens the tables, enters them into `scope` and places the ON conditions.
    TKESFromPlanner(TKESSQLContext& context, TKESFromScope& scope, std::vector<TKESTableReference>& references);
    ~TKESFromPlanner();

    /// The table when the clause is one base table and nothing else.
    TKESAOTable* SoleTable() const { return LSoleTable; }

    /// Comes once. `where` reads only columns of the tables and of the enclosing query.
    std::unique_ptr<TKESAO> Build(std::vector<TKESConjunct> where);

private:
    struct TNode;
    using TNodePtr = std::unique_ptr<TNode>;

    TNodePtr CreateTableReferenceAO(TKESTableReference& reference);
    TNodePtr CreateJoin(TKESTableReference& reference);
    void AddKey(TNode& join, TKESJoinKey key);
    void AddNaturalKeys(TNode& join);
    void AddUsingKeys(TNode& join, const std::vector<std::string>& names);
    void PlaceOnCondition(TNode& join, TKESExpression condition);
    /// Makes the integer equalities between the sides of each cross join into keys that find the partners sooner.
    void AddComputedKeys(TNode& node);

    std::vector<int> TablesOf(const TKESConjunct& conjunct) const;
    void Place(TNode& root, TKESConjunct conjunct);
    bool TryAddKey(TNode& join, const TKESConjunct& conjunct);
    void RefuseAmbiguousKey(const TNode& join, const TKESConjunct& conjunct) const;

    int ItemOf(const TKESFieldLink& field) const;
    std::vector<TKESJoinKey> LinksBetweenItems(const std::vector<TKESConjunct>& where) const;
    std::vector<int> ChooseOrder(const std::vector<TKESJoinKey>& links) const;
    TKESSortKeys WrittenOrder(const std::vector<TKESJoinKey>& links, const std::vector<TNode*>& items) const;

    TKESSQLContext& LContext;
    TKESFromScope& LScope;
    /// The items of the FROM list.
    std::vector<TNodePtr> FItems;
    std::vector<int> FItemOfTable;
    TKESAOTable* LSoleTable = nullptr;
};

}  // namespace kes
