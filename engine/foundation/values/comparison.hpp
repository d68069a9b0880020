#pragma once

#include <cstdint>

#include "engine/foundation/values/field_types.hpp"
#include "platform/base/bytes.hpp"

// The one order of values, which indexes, sorts and conditions share:
//
//   - ANSI text and bftBytes by platform::Collate, up to the first zero;
//   - wide text by code unit, where ignoring case folds a to z only;
//   - numbers, dates and times by value, with NaN equal to itself and above every number;
//   - false below true.

namespace kes {

enum TKESCompareResult : std::uint8_t { cmprEqual, cmprLower, cmprGreater, cmprLeftNull, cmprRightNull, cmprBothNull };

/// Orders two values of one type that are not NULL: below, at or above zero. It allocates nothing. A text ends at its
/// terminator or with its bytes, so a whole column may be passed, or a text without a terminator.
using TKESComparator = int (*)(platform::TBytes value1, platform::TBytes value2);

/// Chooses the comparator of a type, once for all the comparisons of an index or a sort. Raises 30047 for a type
/// without an order. A text large object is compared by its content.
TKESComparator GetComparator(TKESBaseFieldType type, bool caseInsensitive = false);

/// The type in which values of these two types are compared. Raises 30044 when there is none.
TKESBaseFieldType GetComparisonType(TKESBaseFieldType type1, TKESBaseFieldType type2);

/// A value in memory form that belongs to someone else.
struct TKESValueView {
    TKESBaseFieldType DataType = bftUnknown;
    platform::TBytes Data;
    bool IsNull = false;
};

struct TKESTextComparison {
    bool CaseInsensitive = false;
    /// Only so many characters of each text take part; -1 for all.
    int MaxLen = -1;
};

/// Compares two values of any types, in their common type: a number and a text as texts, a date and a text as dates.
/// Raises 30044 when the types have no common one, 30047 when that has no order, and what a conversion raises.
TKESCompareResult CompareValues(const TKESValueView& value1, const TKESValueView& value2,
                                TKESTextComparison options = {});

/// CompareValues as -1, 0 or 1, with NULL equal to NULL and below every value.
int CompareValuesSign(const TKESValueView& value1, const TKESValueView& value2, TKESTextComparison options = {});

}  // namespace kes
