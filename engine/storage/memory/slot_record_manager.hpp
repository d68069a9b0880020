#pragma once

#include <cstdint>
#include <optional>

#include "engine/storage/table/record_manager.hpp"

namespace kes {

/// A store whose records lie in numbered slots, as those of memory and temporary tables do. A record's id has the slot
/// as its page number, and item number 0.
class TKESSlotRecordManager : public TKESBaseRecordManager {
public:
    using TKESBaseRecordManager::TKESBaseRecordManager;

    bool ReadRecord(TSessionID sessionID, TKESPageItemID recordID, platform::TMutableBytes record) final;
    void GetRecordBuffer(TSessionID sessionID, TKESNavigationInfo& info) final;

protected:
    /// A run goes on with the records in the slots that follow, some dozens of them.
    void ExtendRun(TSessionID sessionID, TKESRecordRun& run) final;

    /// Raises when there are more slots than ids.
    static TKESPageItemID RecordIDOf(std::int64_t slotNo);

    /// One more than the last slot that holds a record.
    virtual std::int64_t EndSlot() const = 0;
    /// The record in a slot, until the next call; empty when there is none. Any number may be asked for.
    virtual platform::TBytes FindRecord(std::int64_t slotNo) = 0;
    /// The nearest slot above or below that holds a record. Asked only while some slots below EndSlot hold none.
    virtual std::optional<std::int64_t> SkipGap(std::int64_t /*slotNo*/, bool /*forward*/) const {
        return std::nullopt;
    }

private:
    std::optional<std::int64_t> FindNeighbour(std::int64_t slotNo, bool forward) const;
};

}  // namespace kes
