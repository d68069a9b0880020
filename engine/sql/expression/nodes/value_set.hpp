#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/foundation/data_operator.hpp"
#include "engine/foundation/values/variant.hpp"

namespace kes {

enum TKESQuantifier : std::uint8_t { qALL, qANY };

/// The values of one column, kept so that a comparison with any or all of them takes logarithmic time.
class TKESValueSet {
public:
    explicit TKESValueSet(bool caseInsensitive = false) : FOptions{.CaseInsensitive = caseInsensitive} {}

    /// All values that are not NULL have the same type, and all are added before the first question.
    void Add(const TKESVariant& value);

    bool HasNull() const { return FHasNull; }
    /// Whether `value op member` holds for any member, or for all. With a NULL on either side it does not hold.
    bool Holds(const TKESVariant& value, TKESDataOperator op, TKESQuantifier quantifier);

private:
    /// The members as they compare with a value of that type: converted to the common type and sorted in it.
    const std::vector<TKESVariant>& SortedFor(TKESBaseFieldType valueType);

    TKESCompareOptions FOptions;
    std::vector<TKESVariant> FMembers;
    bool FHasNull = false;
    std::map<TKESBaseFieldType, std::vector<TKESVariant>> FSorted;
};

}  // namespace kes
