#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/bytes.hpp"
#include "platform/system/huge_pages.hpp"

namespace kes {

/// A row of slots of one size. It grows by whole blocks, so that growing never moves a record.
class TKESRecordSlots {
public:
    explicit TKESRecordSlots(int slotSize);

    /// Makes sure that there is such a slot, which is at most one past those asked for so far. New slots are not
    /// initialised. A failure leaves the row as it was.
    void Provide(std::int64_t slotNo) {
        if (slotNo >> FShift == std::ssize(FBlocks)) AddBlocks();
    }
    void Clear() {
        FBlocks.clear();
        FBuffers.clear();
    }

    platform::TMutableBytes operator[](std::int64_t slotNo) {
        const std::int64_t inBlock = slotNo & ((std::int64_t{1} << FShift) - 1);
        return FBlocks[slotNo >> FShift].subspan(inBlock * FSlotSize, FSlotSize);
    }

private:
    void AddBlocks();

    std::int64_t FSlotSize;
    /// A block has 2 to the power of this many slots.
    int FShift;
    std::vector<platform::TMutableBytes> FBlocks;
    /// Each holds one or more blocks.
    std::vector<platform::TRoomToFill> FBuffers;
};

}  // namespace kes
