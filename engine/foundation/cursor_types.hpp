#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/foundation/base_expression.hpp"
#include "engine/foundation/page_item_id.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// A record id and a flag byte.
inline constexpr int BookmarkSize = TKESPageItemID::StoredSize + 1;
/// The flags that a cursor writes; the others are its user's.
inline constexpr std::uint8_t BookmarkCurrent = 0;
inline constexpr std::uint8_t BookmarkInserted = 3;

enum TKESBLOBOpenMode : std::uint8_t { bomWrite, bomRead, bomReadWrite };

/// Whether a field number counts the visible fields or the table's own.
enum class TKESFieldAccess : std::uint8_t { Visible, Direct };

/// Why a cursor refused to edit, post or delete. Programs see the numbers.
enum class TKESRecordError : std::int8_t {
    None = 0,
    InsertFailed = -1,
    UpdateFailed = -2,
    DeleteFailed = -3,
    UpdateRecordModified = -4,  ///< by someone else, since it was read
    DeleteRecordModified = -5,
    UpdateRecordDeleted = -6,
    DeleteRecordDeleted = -7,
    ConstraintViolated = -8,  ///< or no auto-increment value was left
    UpdateOnTemporaryTable = -9,
    DeleteOnTemporaryTable = -10,
    CancelOnTemporaryTable = -11,
    RecordLocked = -12,
    TableLocked = -13,
};

struct TKESCursorOptions {
    /// Opening sets it on a read-only database. The cursor's user honours it.
    bool ReadOnly = false;
    /// No other cursor, in any process, may have the table open.
    bool Exclusive = false;
    /// The table holds intermediate results: new records get no defaults, and new indexes no constraints.
    bool Temporary = false;
    /// What would spill into temporary files stays in memory.
    bool DisableTempFiles = false;
    /// Opening mends the table's list of record pages.
    bool IsRepairing = false;
    /// The cursor belongs to the restructure that fills the table, which others may take only once it has died.
    bool FillsForRestructure = false;
    /// The cursor belongs to the restructure that put the table aside, which alone may drop or rename it then.
    bool PutsAsideForRestructure = false;
};

struct TKESCursorPosition {
    bool FirstPosition = false;
    bool LastPosition = false;
    TKESPageItemID CurrentRecordID;
};

struct TKESProjectedField {
    std::string FieldName;
    /// Empty keeps the field's own name.
    std::string Alias;
};

struct TKESFoundIndex {
    std::string Name;
    bool IsCreated = false;
};

/// One end of a range of the cursor's index.
struct TKESRangeBound {
    platform::TByteVector Key;
    /// How many leading columns of the index the key covers.
    int KeyFieldCount = 0;
    /// Records with that key lie outside.
    bool Exclusive = false;
};

/// Decides whether a record is visible. It gets a buffer of the cursor's RecordSize with the bookmark filled in.
using TKESFilterRecord = std::function<bool(platform::TMutableBytes record)>;

/// What keeps records of the table out of a cursor's view.
struct TKESRestrictions {
    bool IsRangeApplied() const { return RangeStart || RangeEnd; }
    bool IsFilterApplied() const { return FilterExpression || SQLFilterExpression || FilterRecord; }
    bool IsDistinctApplied() const { return DistinctFieldCount > 0; }
    bool IsViewRestricted() const { return IsRangeApplied() || IsFilterApplied() || IsDistinctApplied(); }

    std::optional<TKESRangeBound> RangeStart;
    std::optional<TKESRangeBound> RangeEnd;
    std::unique_ptr<TKESBaseExpression> FilterExpression;
    /// Not owned.
    TKESBaseExpression* SQLFilterExpression = nullptr;
    TKESFilterRecord FilterRecord;
    /// How many leading columns of the index must differ between visible records; 0 for none.
    int DistinctFieldCount = 0;
};

}  // namespace kes
