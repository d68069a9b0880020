#pragma once

#include <optional>

#include "engine/foundation/cursor.hpp"
#include "engine/storage/btree/key_path.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {

/// A condition on the leading columns of an index, with a key that belongs to someone else.
struct TKESKeyCondition {
    TKESSearchCondition Condition = scNone;
    platform::TBytes Key;
    int KeyFieldCount = 0;
};

/// The entries of an index from First to Last. There is at least one.
struct TKESIndexRange {
    TKESKeyPath First;
    TKESKeyPath Last;
};

/// What a search asks of a record besides being visible. The expression and the key are optional.
struct TKESSearch {
    TKESBaseExpression* Expression = nullptr;
    /// On the cursor's index.
    const TKESKeyCondition* Key = nullptr;
    /// A pass will ask for a new plan at each record that it finds.
    bool IsForOneMove = false;
    /// Any record will do, so a walk along another index needs no sorting.
    bool IsInAnyOrder = false;
};

/// Where a scan has to look. It holds until the table changes.
struct TKESScanPlan {
    /// The conditions on some index leave no entry.
    bool IsEmpty = false;
    /// The index to walk, or InvalidObjectID for the records in storage order. When it is the cursor's own, every
    /// record on the way lies within the cursor's range and meets the key of the search.
    TObjectID IndexID = InvalidObjectID;
    /// Nothing for the whole index.
    std::optional<TKESIndexRange> Range;
    /// The walk meets the records in the cursor's order.
    bool IsInCursorOrder = true;
};

/// Narrows each index by all that the cursor's range, its filters and the search say about it, and chooses the
/// cheapest way through the table. The choice never changes which records are found, or their order.
TKESScanPlan PlanScan(TKESTableData& table, const TKESCursor& cursor, TKESSearch search);

}  // namespace kes
