#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/sql/operators/projection.hpp"
#include "engine/sql/statements/from_scope.hpp"

namespace kes {

/// When a column of the select list is computed. That is last, unless a clause needs it earlier.
enum class TKESComputeStage : std::uint8_t { BeforeGrouping, BeforeHaving, Last };

/// The select list of one SELECT, bound to its tables.
class TKESSelectList {
public:
    /// Takes the expressions out of `items`. Both arguments outlive this object. Raises 10305 for an unknown column,
    /// and 30197 for one inside an expression.
    TKESSelectList(std::vector<TKESSelectListItem>& items, const TKESFromScope& scope);

    /// The columns of the result, under names that differ from one another.
    TKESNamedFields Columns() const;
    /// Whether every column is a column of a table, and none comes twice.
    bool IsPlain() const;
    bool IsAggregated() const;

    /// The first column that was given this alias, or null.
    TKESFieldLink* FindAlias(const std::string& name) const;
    /// The same among the computed columns.
    TKESFieldLink* FindComputed(const std::string& name) const;
    /// Whether `field` is computed, and from an aggregate.
    bool IsAggregate(const TKESFieldLink* field) const;

    /// Has those of `fields` that are computed, and what they read, computed by `stage` at the latest.
    void ComputeBy(TKESComputeStage stage, const TKESFieldLinks& fields);
    /// Raises 20269, 10342 or 10312 for a column that has no single value in a group.
    void RequireGrouped(const TKESFieldLinks& groupFields) const;

    /// Hands over the columns of a stage; nothing else about computed columns may be asked afterwards.
    std::vector<std::unique_ptr<TKESComputedField>> TakeComputed(TKESComputeStage stage);

private:
    struct TColumn {
        /// Null for a lone "*".
        const TKESSelectListItem* Item = nullptr;
        TKESFieldLink* Field = nullptr;
        /// Empty for a column of a "*", whose name is known only once the join keys are.
        std::string Name;
    };

    struct TComputed {
        std::unique_ptr<TKESComputedField> Field;
        TKESFieldLinks Reads;
        /// Those that are read outside aggregates and subqueries.
        TKESFieldLinks PlainReads;
        bool IsAggregate = false;
        TKESComputeStage Stage = TKESComputeStage::Last;
    };

    void AddAllFields(const TKESSelectListItem* item);
    void AddColumn(const TKESSelectListItem& item);
    void AddComputed(TKESSelectListItem& item);
    std::string NameOfRepeat(const std::string& fieldName) const;
    const TComputed* ComputedOf(const TKESFieldLink* field) const;

    const TKESFromScope& LScope;
    std::vector<TColumn> FColumns;
    std::vector<TComputed> FComputed;
    std::unordered_map<const TKESFieldLink*, std::size_t> FComputedNumbers;
};

}  // namespace kes
