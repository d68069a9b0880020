#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/memory/record_slots.hpp"
#include "engine/storage/memory/slot_record_manager.hpp"
#include "platform/system/file.hpp"

namespace kes {

/// The records of a temporary table, which are only ever appended; a record's slot is its ordinal. The first ones stay
/// in memory. Those beyond the table's share of it go to a temporary file, one behind the other, in runs that are
/// written and read whole.
class TKESTemporaryRecordManager final : public TKESSlotRecordManager {
public:
    TKESTemporaryRecordManager(int recordBufferSize, bool disableTempFiles);

    void Empty(TSessionID sessionID) override;
    TKESPageItemID AddRecord(TSessionID sessionID, platform::TBytes record) override;
    bool UpdateRecord(TSessionID, platform::TBytes, TKESPageItemID) override { return false; }
    bool DeleteRecord(TSessionID, TKESPageItemID) override { return false; }
    std::int64_t GetRecNo(TSessionID, TKESPageItemID recordID) override { return std::int64_t{recordID.PageNo} + 1; }
    TKESPageItemID GetRecordIDByRecNo(TSessionID, std::int64_t recNo) override { return RecordIDOf(recNo - 1); }

private:
    /// What lies beyond the records in memory.
    struct TSpill {
        std::unique_ptr<platform::TFile> File;
        std::int64_t FileSize = 0;
        /// The records that follow those in the file; at most a run.
        platform::TByteVector Unwritten;
        platform::TByteVector RunReadLast;
        std::int64_t OffsetOfRunReadLast = -1;
    };

    std::int64_t EndSlot() const override { return RecordCount(); }
    platform::TBytes FindRecord(std::int64_t slotNo) override;

    void Spill(platform::TBytes record);
    platform::TBytes FindSpilled(std::int64_t offset);

    const std::int64_t FMaxCachedRecordCount;
    const std::int64_t FRunSize;
    TKESRecordSlots FCache;
    TSpill FSpill;
};

}  // namespace kes
