#pragma once

#include <cstdint>
#include <span>

#include "engine/foundation/page_item_id.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

enum TKESGetRecordMode : std::uint8_t { grmCurrent, grmNext, grmPrior };
enum TKESGetRecordResult : std::uint8_t { grrOK, grrBOF, grrEOF, grrError };

/// How the key of a record must compare with a given key, in the order of the index.
enum TKESSearchCondition : std::uint8_t { scNone, scEqual, scLower, scGreater, scLowerEqual, scGreaterEqual };

/// The request and the answer of one step through a table in storage order.
struct TKESNavigationInfo {
    TKESGetRecordMode GetRecordMode = grmCurrent;
    /// The record to start from; afterwards the record found.
    TKESPageItemID RecordID;
    /// Receives the record found, unless it is empty. It may be longer than a record; the rest is not touched.
    platform::TMutableBytes RecordBuffer;
    /// Start before the first or after the last record instead of at RecordID. Cleared when a record is found.
    bool FirstPosition = false;
    bool LastPosition = false;
    TKESGetRecordResult GetRecordResult = grrError;
};

/// Records that follow one another, where a read left them: each RecordSize bytes in its memory form, and its id.
struct TKESRecordsView {
    std::span<const TKESPageItemID> RecordIDs;
    platform::TBytes Records;
    std::size_t RecordSize = 0;

    std::size_t Count() const { return RecordIDs.size(); }
    platform::TBytes Record(std::size_t i) const { return Records.subspan(i * RecordSize, RecordSize); }
};

}  // namespace kes
