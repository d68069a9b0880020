#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/bits_array.hpp"
#include "engine/foundation/page_item_id.hpp"

namespace kes {

/// The records that a restricted cursor sees, in its order and numbered from 1: a list of those that a scan found,
/// with a bit for each that says whether it is still visible.
class TKESRecordBitmap {
public:
    /// Whether it was complete at that ChangeCount of the table.
    bool IsCurrent(std::uint64_t changeCount) const { return FActive && FChangeCount == changeCount; }
    void Activate(std::uint64_t changeCount) {
        FActive = true;
        FChangeCount = changeCount;
    }
    void Clear() {
        FActive = false;
        FRecordIDs.clear();
        FVisible.SetSize(0);
    }

    std::int64_t GetRecordCount() const { return FVisible.NonZeroBitCount(); }
    /// Raises 10428 for a number outside the records.
    TKESPageItemID GetRecordIDByRecNo(std::int64_t recNo) const {
        return FRecordIDs[FVisible.GetBitNoByBitPosition(recNo - 1)];
    }

    /// Adds a record behind all others.
    void ShowRecord(TKESPageItemID recordID) {
        FRecordIDs.push_back(recordID);
        FVisible.SetSize(std::ssize(FRecordIDs));
        FVisible.SetBit(FVisible.Size() - 1, true);
    }
    void HideRecord(std::int64_t recNo) { FVisible.SetBit(FVisible.GetBitNoByBitPosition(recNo - 1), false); }

private:
    std::vector<TKESPageItemID> FRecordIDs;
    TKESBitsArray FVisible;
    bool FActive = false;
    std::uint64_t FChangeCount = 0;
};

}  // namespace kes
