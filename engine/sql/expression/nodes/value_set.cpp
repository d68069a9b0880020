#include "engine/sql/expression/nodes/value_set.hpp"

#include <algorithm>

#include "engine/sql/expression/nodes/comparison.hpp"

namespace kes {

void TKESValueSet::Add(const TKESVariant& value) {
    if (value.IsNull()) {
        FHasNull = true;
    } else {
        FMembers.push_back(value);
    }
}

bool TKESValueSet::Holds(const TKESVariant& value, TKESDataOperator op, TKESQuantifier quantifier) {
    const bool all = quantifier == qALL;
    if (all && FHasNull) return false;
    if (FMembers.empty()) return all;
    if (value.IsNull()) return false;

    const std::vector<TKESVariant>& members = SortedFor(value.DataType());
    const auto compareWith = [&](const TKESVariant& member) { return value.Compare(member, FOptions); };
    if (op == (all ? doNE : doEQ)) {
        const auto found = std::ranges::partition_point(
            members, [&](const TKESVariant& member) { return compareWith(member) == cmprGreater; });
        return (found != members.end() && compareWith(*found) == cmprEqual) != all;
    }
    // Every other question is settled by the two ends.
    const bool holdsForLowest = Satisfies(compareWith(members.front()), op);
    const bool holdsForHighest = Satisfies(compareWith(members.back()), op);
    return all ? holdsForLowest && holdsForHighest : holdsForLowest || holdsForHighest;
}

const std::vector<TKESVariant>& TKESValueSet::SortedFor(TKESBaseFieldType valueType) {
    if (const auto found = FSorted.find(valueType); found != FSorted.end()) return found->second;
    const TKESBaseFieldType type =
        GetCompatibleBaseFieldType(valueType, FMembers.front().DataType(), TKESPreferredType::DateTime);
    std::vector<TKESVariant> sorted = FMembers;
    // Without a common type it is for the comparison to raise.
    if (type != bftUnknown) {
        for (TKESVariant& member : sorted) member.Cast(type);
    }
    std::ranges::sort(
        sorted, [this](const TKESVariant& a, const TKESVariant& b) { return a.Compare(b, FOptions) == cmprLower; });
    return FSorted[valueType] = std::move(sorted);
}

}  // namespace kes
