#pragma once

#include <cstdint>
#include <optional>

#include "engine/foundation/bits_array.hpp"
#include "engine/storage/memory/record_slots.hpp"
#include "engine/storage/memory/slot_record_manager.hpp"

namespace kes {

/// The records of a memory table. A new record goes behind the last one, so that storage order is the order of
/// insertion; a slot in the middle stays empty once its record is deleted.
class TKESMemoryRecordManager final : public TKESSlotRecordManager {
public:
    explicit TKESMemoryRecordManager(int recordBufferSize)
        : TKESSlotRecordManager(recordBufferSize), FSlots(recordBufferSize) {}

    void Empty(TSessionID sessionID) override;
    TKESPageItemID AddRecord(TSessionID sessionID, platform::TBytes record) override;
    bool UpdateRecord(TSessionID sessionID, platform::TBytes record, TKESPageItemID recordID) override;
    bool DeleteRecord(TSessionID sessionID, TKESPageItemID recordID) override;
    std::int64_t GetRecNo(TSessionID sessionID, TKESPageItemID recordID) override;
    TKESPageItemID GetRecordIDByRecNo(TSessionID sessionID, std::int64_t recNo) override;

private:
    std::int64_t EndSlot() const override { return FEndSlot; }
    platform::TBytes FindRecord(std::int64_t slotNo) override;
    std::optional<std::int64_t> SkipGap(std::int64_t slotNo, bool forward) const override;

    bool IsLive(std::int64_t slotNo) const { return slotNo >= 0 && slotNo < FEndSlot && FLiveSlots.GetBit(slotNo); }

    TKESRecordSlots FSlots;
    TKESBitsArray FLiveSlots;
    std::int64_t FEndSlot = 0;
};

}  // namespace kes
