#pragma once

#include <vector>

#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// Something that holds for a field in every record that satisfies a condition, put so that an index on the field can
/// find those records: `field Operator Key`, where NULL is the lowest value.
struct TKESKeyComparison {
    int FieldNo = 0;
    /// doEQ, doGT, doLT, doGE or doLE.
    TKESDataOperator Operator = doEQ;
    /// A value of the field's type that fits the field, or NULL.
    TKESVariant Key;
    /// For a text field, how the index must order it.
    bool CaseInsensitive = false;
};

/// What the comparisons and null tests of a bound condition, alone or under AND, demand of the fields of `cursor`. The
/// columns of an outer query count as constants, with the values that they have now.
std::vector<TKESKeyComparison> FindKeyConditions(const TKESExprNodePtr& condition, const TKESCursor& cursor);

/// Whether a bound condition is "field = value" with a field of `cursor` and a value that a search of it takes as a key
/// for each row of an outer query: a column of that query, or an integer computed from such columns and constants.
bool IsOuterLookup(TKESExprNode& condition, const TKESCursor& cursor);

}  // namespace kes
