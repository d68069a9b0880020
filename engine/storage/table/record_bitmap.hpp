#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/foundation/page_item_id.hpp"

namespace kes {

/// The records that a restricted cursor sees, in its order and numbered from 1. Record ids are too sparse for a bit
/// each, so it lists them, in blocks, where one can be shown or hidden anywhere without moving all that follow.
class TKESRecordBitmap {
public:
    /// Whether it was complete at that ChangeCount of the table.
    bool IsCurrent(std::uint64_t changeCount) const { return FActive && FChangeCount == changeCount; }
    void Activate(std::uint64_t changeCount) {
        FActive = true;
        FChangeCount = changeCount;
    }
    void Clear();

    std::int64_t GetRecordCount() const { return FBlocks.back().RecordsBefore + std::ssize(FBlocks.back().RecordIDs); }
    /// These two take the number of a visible record.
    TKESPageItemID GetRecordIDByRecNo(std::int64_t recNo) const;
    void HideRecord(std::int64_t recNo);
    /// Gives the record that number, which is at most one past the last.
    void ShowRecord(std::int64_t recNo, TKESPageItemID recordID);

private:
    struct TBlock {
        std::int64_t RecordsBefore = 0;
        std::vector<TKESPageItemID> RecordIDs;
    };

    std::size_t BlockNoOf(std::int64_t recNo) const;
    void SplitBlock(std::size_t blockNo);
    void RenumberAfter(std::size_t blockNo, int addedRecords);

    /// There is always one, and any of them may be empty.
    std::vector<TBlock> FBlocks{1};
    bool FActive = false;
    std::uint64_t FChangeCount = 0;
};

}  // namespace kes
