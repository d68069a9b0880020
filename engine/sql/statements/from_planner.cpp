#include "engine/sql/statements/from_planner.hpp"

#include <algorithm>
#include <iterator>

#include "engine/foundation/exception.hpp"
#include "engine/sql/operators/sort.hpp"
#include "engine/sql/operators/table_expr.hpp"
#include "engine/sql/statements/join_order.hpp"
#include "engine/sql/statements/query_planner.hpp"
#include "engine/sql/statements/sql_context.hpp"

namespace kes {
namespace {

/// What a derived table is taken to hold before it has run.
constexpr double GuessedRowCount = 1000;

[[noreturn]] void RaiseOnNotApplicable() {
    throw EKESException(20270, "ON condition for JOIN is not applicable");
}

}  // namespace

TKESConjunct::TKESConjunct(TKESExpression expression, const TKESFromScope& scope, const TKESNameRules& rules)
    : Equality(expression.GetFieldEquality()), Bound(scope.Bind(std::move(expression), rules)) {}

/// A table or a join, while its keys and filters are being collected.
struct TKESFromPlanner::TNode {
    static TNodePtr Join(TNodePtr left, TNodePtr right, TKESJoinType type) {
        auto join = std::make_unique<TNode>(TNode{.JoinType = type});
        std::ranges::merge(left->Tables, right->Tables, std::back_inserter(join->Tables));
        join->Left = std::move(left);
        join->Right = std::move(right);
        return join;
    }

    bool Has(int table) const { return std::ranges::binary_search(Tables, table); }
    bool HasAll(const std::vector<int>& tables) const {
        return std::ranges::all_of(tables, [this](int table) { return Has(table); });
    }
    /// For a node as it is written, whose tables follow one another.
    TKESTableRange Range() const { return {Tables.front(), Tables.back() + 1}; }

    /// The side that a condition on `tables` can go down to. It must not reach a side that an outer join fills with
    /// NULL, and one without columns, such as a test of ROWNUM, passes no outer join at all.
    TNode* SideFor(const std::vector<int>& tables) const {
        if (!Left || (tables.empty() && IsOuterJoin(JoinType))) return nullptr;
        if (!KeepsRightRows(JoinType) && Left->HasAll(tables)) return Left.get();
        if (!KeepsLeftRows(JoinType) && Right->HasAll(tables)) return Right.get();
        return nullptr;
    }

    double RowCountBound() const {
        if (Left) return Left->RowCountBound() * Right->RowCountBound();
        return Table ? static_cast<double>(Table->Cursor().RecordCount()) : GuessedRowCount;
    }

    /// An index that goes on after the keys decides the order among rows with equal keys.
    void FollowIndex(const std::vector<TKESJoinKey>& keys, TKESFieldLink* TKESJoinKey::*side) const {
        if (!Table || keys.empty()) return;
        TKESSortKeys order;
        for (const TKESJoinKey& key : keys) order.push_back({key.*side});
        const TKESIndexDef* index = Table->FindIndex(order);
        if (index && index->Columns.size() > order.size()) Table->SetIndex(*index);
    }

    /// Leaves the node's operator in Operator.
    void Build() {
        if (Left) {
            Left->Build();
            Right->Build();
            if (JoinType != ajtCross) {
                Left->FollowIndex(Keys, &TKESJoinKey::Left);
                Right->FollowIndex(Keys, &TKESJoinKey::Right);
            }
            Operator = std::make_unique<TKESAOJoin>(std::move(Left->Operator), std::move(Right->Operator), JoinType,
                                                    Keys, std::move(JoinCondition), std::move(ComputedKeys));
        }
        for (TKESBoundExpression& filter : Filters) Operator->SetFilter(std::move(filter));
        if (IsNumbered) {
            Operator = std::make_unique<TKESAORowNumber>(std::move(Operator));
            RowNumber = Operator->FieldLinks().back();
            RowNumber->MarkUsed();
        }
    }

    /// Sorted.
    std::vector<int> Tables;
    std::unique_ptr<TKESAO> Operator;
    TKESAOTable* Table = nullptr;
    std::vector<TKESBoundExpression> Filters;
    bool IsNumbered = false;
    TKESFieldLink* RowNumber = nullptr;

    TKESJoinType JoinType = ajtInner;
    TNodePtr Left;
    TNodePtr Right;
    std::vector<TKESJoinKey> Keys;
    std::vector<TKESComputedJoinKey> ComputedKeys;
    /// By NATURAL or USING; the conditions add none then.
    bool HasFixedKeys = false;
    TKESExpression JoinCondition;
};

TKESFromPlanner::TKESFromPlanner(TKESSQLContext& context, TKESFromScope& scope,
                                 std::vector<TKESTableReference>& references)
    : LContext(context), LScope(scope) {
    for (TKESTableReference& reference : references) {
        FItems.push_back(CreateTableReferenceAO(reference));
        FItemOfTable.resize(scope.TableCount(), static_cast<int>(FItems.size()) - 1);
    }
    if (FItems.size() == 1) LSoleTable = FItems.front()->Table;
}

TKESFromPlanner::~TKESFromPlanner() = default;

TKESFromPlanner::TNodePtr TKESFromPlanner::CreateTableReferenceAO(TKESTableReference& reference) {
    if (reference.TableType == attJoinedTable) return CreateJoin(reference);

    auto node = std::make_unique<TNode>();
    if (reference.TableType == attTable) {
        auto table = std::make_unique<TKESAOTable>(LContext.OpenTable(reference.Name));
        node->Tables = {LScope.AddTable(reference.Name, table->Columns())};
        node->Table = table.get();
        node->Operator = std::move(table);
    } else {
        TKESQueryPlan plan = PlanQuery(*reference.SubQuery, LContext, LScope.Outer(), TKESPlanUse::Nested);
        node->Operator = std::make_unique<TKESAOTableExpr>(std::move(plan.Root), FieldsOf(plan.Columns));
        node->Tables = {LScope.AddTable(reference.Name, std::move(plan.Columns))};
    }
    return node;
}

TKESFromPlanner::TNodePtr TKESFromPlanner::CreateJoin(TKESTableReference& reference) {
    TNodePtr left = CreateTableReferenceAO(*reference.LeftTable);
    TNodePtr join = TNode::Join(std::move(left), CreateTableReferenceAO(*reference.RightTable), reference.JoinType);
    if (reference.NaturalJoin) {
        AddNaturalKeys(*join);
    } else if (reference.JoinType != ajtCross && !reference.UsingFields.empty()) {
        AddUsingKeys(*join, reference.UsingFields);
    }
    PlaceOnCondition(*join, std::move(reference.SearchCondition));
    return join;
}

void TKESFromPlanner::AddKey(TNode& join, TKESJoinKey key) {
    join.Keys.push_back(key);
    LScope.MarkJoinKey(*key.Left);
    LScope.MarkJoinKey(*key.Right);
}

void TKESFromPlanner::AddNaturalKeys(TNode& join) {
    join.HasFixedKeys = true;
    const TKESNamedFields left = LScope.ColumnsOf(join.Left->Range());
    const TKESNamedFields right = LScope.ColumnsOf(join.Right->Range());
    for (const TKESNamedField& column : right) {
        TKESFieldLink* partner = FindField(left, column.Name);
        if (partner && FindField(right, column.Name) == column.Field) AddKey(join, {partner, column.Field});
    }
}

void TKESFromPlanner::AddUsingKeys(TNode& join, const std::vector<std::string>& names) {
    join.HasFixedKeys = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto find = [&](const TNode& side, int code) {
            if (TKESFieldLink* field = LScope.Find({.FieldName = names[i]}, side.Range())) return field;
            throw EKESException(
                code, "Invalid field for join operation. Table name = '%s', FieldName = '%s', i = %d, FieldExists = 0",
                LScope.TableName(side.Tables.front()), names[i], i);
        };
        AddKey(join, {find(*join.Left, 10331), find(*join.Right, 10332)});
    }
}

void TKESFromPlanner::PlaceOnCondition(TNode& join, TKESExpression condition) {
    const bool isOuter = IsOuterJoin(join.JoinType);
    const TKESNameRules rules = {
        .Tables = join.Range(), .IsCondition = true, .RaiseNotFound = [isOuter](const TKESColumnName& name) {
            if (isOuter) RaiseFieldNotFound(name);
            RaiseOnNotApplicable();
        }};
    for (TKESExpression& expression : std::move(condition).SplitConjuncts()) {
        if (expression.IsAggregated()) RaiseOnNotApplicable();
        TKESConjunct conjunct(std::move(expression), LScope, rules);
        if (!isOuter) {
            Place(join, std::move(conjunct));
            continue;
        }
        RefuseAmbiguousKey(join, conjunct);
        if (!TryAddKey(join, conjunct)) join.JoinCondition.AddAndMoveNodesFromExpression(conjunct.Bound.Take());
    }
}

void TKESFromPlanner::AddComputedKeys(TNode& node) {
    if (!node.Left) return;
    AddComputedKeys(*node.Left);
    AddComputedKeys(*node.Right);
    const bool isCross = node.JoinType == ajtCross || (node.JoinType == ajtInner && node.Keys.empty());
    const auto anyColumn = [](const TKESColumn&) { return true; };
    const auto cannotFail = [&](const TKESBoundExpression& filter) {
        return !filter.Expression.GetComputation(anyColumn).MayFail;
    };
    // A key lets the join pass over pairs, and with them over the errors that the filters would raise for them.
    if (!isCross || !node.JoinCondition.IsEmpty() || !std::ranges::all_of(node.Filters, cannotFail)) return;

    const auto sumsColumnsOf = [this](const TKESExpression& value, const TNode& side) {
        const auto isOfSide = [&](const TKESColumn& column) {
            const auto* field = dynamic_cast<const TKESFieldLink*>(&column);
            return field && side.Has(LScope.TableOf(*field));
        };
        const auto noColumn = [](const TKESColumn&) { return false; };
        return value.GetComputation(isOfSide).IsIntegerSum && !value.GetComputation(noColumn).IsIntegerSum;
    };
    for (const TKESBoundExpression& filter : node.Filters) {
        auto sides = filter.Expression.GetEqualityOperands();
        if (!sides) continue;
        if (sumsColumnsOf(sides->first, *node.Right) && sumsColumnsOf(sides->second, *node.Left))
            std::swap(sides->first, sides->second);
        if (sumsColumnsOf(sides->first, *node.Left) && sumsColumnsOf(sides->second, *node.Right))
            node.ComputedKeys.push_back({std::move(sides->first), std::move(sides->second)});
    }
}

std::vector<int> TKESFromPlanner::TablesOf(const TKESConjunct& conjunct) const {
    std::vector<int> tables;
    for (const TKESFieldLink* field : conjunct.Bound.Fields) tables.push_back(LScope.TableOf(*field));
    return tables;
}

void TKESFromPlanner::Place(TNode& root, TKESConjunct conjunct) {
    const std::vector<int> tables = TablesOf(conjunct);
    TNode* node = &root;
    while (TNode* side = node->SideFor(tables)) node = side;

    const bool mayBeKey = node->Left && !IsOuterJoin(node->JoinType);
    const TNode& firstToTry = mayBeKey ? *node : root;
    if (firstToTry.JoinType == ajtInner) RefuseAmbiguousKey(firstToTry, conjunct);
    if (mayBeKey && TryAddKey(*node, conjunct)) return;

    if (node->Table && conjunct.Bound.Expression.IsOuterLookupIn(node->Table->Cursor()))
        node->Table->ExpectLookups(*conjunct.Bound.Fields[0]);
    node->Filters.push_back(std::move(conjunct.Bound));
}

bool TKESFromPlanner::TryAddKey(TNode& join, const TKESConjunct& conjunct) {
    const TKESFieldLinks& fields = conjunct.Bound.Fields;
    if (join.HasFixedKeys || !conjunct.Equality || fields.size() != 2) return false;
    const auto isLeft = [&](const TKESFieldLink* field) { return join.Left->Has(LScope.TableOf(*field)); };
    if (isLeft(fields[0]) == isLeft(fields[1])) return false;
    // A cross join takes keys only to be quicker, so it leaves alone those that would be refused.
    const auto isBLOB = [](const TKESFieldLink* field) { return IsBLOBAdvancedFieldType(field->FieldType()); };
    if (join.JoinType == ajtCross && std::ranges::any_of(fields, isBLOB)) return false;
    AddKey(join, isLeft(fields[0]) ? TKESJoinKey{fields[0], fields[1]} : TKESJoinKey{fields[1], fields[0]});
    return true;
}

void TKESFromPlanner::RefuseAmbiguousKey(const TNode& join, const TKESConjunct& conjunct) const {
    if (!join.Left || join.HasFixedKeys || !conjunct.Equality) return;
    const auto check = [&](const TKESColumnName& name, int code) {
        const auto isInJoin = [&](const TKESFieldLink* field) { return join.Has(LScope.TableOf(*field)); };
        if (std::ranges::count_if(LScope.FindInCondition(name), isInJoin) > 1) {
            throw EKESException(code, "Ambiguous field reference to '%s'", name.FieldName);
        }
    };
    check(conjunct.Equality->first, 10404);
    check(conjunct.Equality->second, 10405);
}

int TKESFromPlanner::ItemOf(const TKESFieldLink& field) const {
    return FItemOfTable[LScope.TableOf(field)];
}

/// The equalities between two items, each with the column of the later item on the right.
std::vector<TKESJoinKey> TKESFromPlanner::LinksBetweenItems(const std::vector<TKESConjunct>& where) const {
    std::vector<TKESJoinKey> links;
    for (const TKESConjunct& conjunct : where) {
        const TKESFieldLinks& fields = conjunct.Bound.Fields;
        if (!conjunct.Equality || fields.size() != 2 || ItemOf(*fields[0]) == ItemOf(*fields[1])) continue;
        const bool isInOrder = ItemOf(*fields[0]) < ItemOf(*fields[1]);
        links.push_back({fields[isInOrder ? 0 : 1], fields[isInOrder ? 1 : 0]});
    }
    return links;
}

std::vector<int> TKESFromPlanner::ChooseOrder(const std::vector<TKESJoinKey>& links) const {
    std::vector<std::pair<int, int>> pairs;
    for (const TKESJoinKey& link : links) pairs.emplace_back(ItemOf(*link.Left), ItemOf(*link.Right));
    return ChooseJoinOrder(static_cast<int>(FItems.size()), pairs,
                           [this](int item) { return FItems[item]->RowCountBound(); });
}

/// The order in which the rows would have come from joining the items as they are written. A cross join keeps the
/// order of its left side; a join on keys orders by those, and then by its right side, which is the smaller one.
TKESSortKeys TKESFromPlanner::WrittenOrder(const std::vector<TKESJoinKey>& links,
                                           const std::vector<TNode*>& items) const {
    TKESFieldLinks order;
    for (int item = 0; item < std::ssize(items); ++item) {
        TKESFieldLinks keys;
        for (const TKESJoinKey& link : links) {
            if (ItemOf(*link.Right) == item) keys.push_back(link.Right);
        }
        const auto place = keys.empty() ? order.end() : order.begin();
        keys.push_back(items[item]->RowNumber);
        order.insert(place, keys.begin(), keys.end());
    }
    return AscendingKeys(order);
}

std::unique_ptr<TKESAO> TKESFromPlanner::Build(std::vector<TKESConjunct> where) {
    const std::vector<TKESJoinKey> links = LinksBetweenItems(where);
    const std::vector<int> order = ChooseOrder(links);
    const bool isReordered = !std::ranges::is_sorted(order);

    std::vector<TNode*> items;
    for (const TNodePtr& item : FItems) items.emplace_back(item.get())->IsNumbered = isReordered;
    TNodePtr root;
    for (const int item : order) {
        root = root ? TNode::Join(std::move(root), std::move(FItems[item]), ajtInner) : std::move(FItems[item]);
    }
    for (TKESConjunct& conjunct : where) Place(*root, std::move(conjunct));
    AddComputedKeys(*root);
    root->Build();
    if (!isReordered) return std::move(root->Operator);
    return std::make_unique<TKESAOSort>(std::move(root->Operator), WrittenOrder(links, items));
}

}  // namespace kes
