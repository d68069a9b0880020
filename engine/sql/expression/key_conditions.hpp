#pragma once

#include <functional>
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

/// What evaluating a bound subtree involves.
struct TKESComputation {
    /// Something in it computes, and so may fail for a row. Comparisons and logic compute nothing unless they convert,
    /// and neither do columns, constants and integer sums.
    bool MayFail = false;
    /// It is an integer that sums, negates and multiplies constants and accepted columns alone, which cannot fail,
    /// since integers wrap around.
    bool IsIntegerSum = false;
};

/// What `node` involves, with the columns that `isAccepted` takes as the parts of integer sums.
TKESComputation ComputationOf(TKESExprNode& node, const std::function<bool(const TKESColumn&)>& isAccepted);

/// What the comparisons and null tests of a bound condition, alone or under AND, demand of the fields of `cursor`. The
/// columns of an outer query count as constants, with the values that they have now.
std::vector<TKESKeyComparison> FindKeyConditions(const TKESExprNodePtr& condition, const TKESCursor& cursor);

/// Whether a bound condition is "field = value" with a field of `cursor` and a value that a search of it takes as a key
/// for each row of an outer query: a column of that query, or an integer computed from such columns and constants.
bool IsOuterLookup(TKESExprNode& condition, const TKESCursor& cursor);

}  // namespace kes
