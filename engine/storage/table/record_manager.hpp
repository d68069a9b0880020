#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundation/navigation.hpp"
#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/session_id.hpp"
#include "engine/storage/btree/record_source.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// Records that follow one another in storage order, in their memory form, as one read of the store gives them.
struct TKESRecordRun {
    std::vector<TKESPageItemID> RecordIDs;
    /// RecordBufferSize bytes for each, and perhaps more that mean nothing.
    platform::TByteVector Records;
};

/// The store of a table's records. Its storage order is the order of the record ids.
///
/// Records come and go in their memory form. A buffer may be longer than a record; the rest is neither read nor
/// written.
class TKESBaseRecordManager : public TKESRecordSource {
public:
    explicit TKESBaseRecordManager(int recordBufferSize) : FRecordBufferSize(recordBufferSize) {}
    TKESBaseRecordManager(const TKESBaseRecordManager&) = delete;
    TKESBaseRecordManager& operator=(const TKESBaseRecordManager&) = delete;

    int RecordBufferSize() const { return FRecordBufferSize; }
    std::int64_t RecordCount() const { return FRecordCount; }
    /// The stamp that is stored with a disk table: one more for each changed record, 0 after emptying. A rollback takes
    /// it back, so it may repeat.
    std::int32_t TableState() const { return FTableState; }
    /// Only ever grows. Whatever was worked out from the records holds for as long as this stays the same.
    std::uint64_t ChangeCount() const { return FChangeCount; }
    /// The ChangeCount after the last change that was not the adding, updating or deleting of one record here.
    std::uint64_t OutdatedAt() const { return FOutdatedAt; }

    /// Takes over stored counters; ChangeCount moves when they differ from those in hand.
    void SetCounters(std::int32_t tableState, std::int64_t recordCount) {
        if (tableState != FTableState || recordCount != FRecordCount) Outdate();
        FTableState = tableState;
        FRecordCount = recordCount;
    }
    /// The records may have changed in a way that the counters do not show.
    void Outdate() { FOutdatedAt = ++FChangeCount; }

    virtual void Empty(TSessionID sessionID) = 0;
    /// Raises when the record cannot be stored.
    virtual TKESPageItemID AddRecord(TSessionID sessionID, platform::TBytes record) = 0;
    /// Both are false when there is no such record.
    virtual bool UpdateRecord(TSessionID sessionID, platform::TBytes record, TKESPageItemID recordID) = 0;
    virtual bool DeleteRecord(TSessionID sessionID, TKESPageItemID recordID) = 0;

    /// The record that a step forward from `info` leads to, as GetRecordBuffer finds it, and after it those that a
    /// store can give at little cost, such as the rest of its page. With any result but grrOK the run is empty and
    /// `info` as it was; `info.RecordBuffer` is not used.
    virtual TKESGetRecordResult ReadRun(TSessionID sessionID, TKESNavigationInfo info, TKESRecordRun& run);

    /// Record numbers count from 1 in storage order. The record exists, and the number lies within the record count.
    virtual std::int64_t GetRecNo(TSessionID sessionID, TKESPageItemID recordID) = 0;
    virtual TKESPageItemID GetRecordIDByRecNo(TSessionID sessionID, std::int64_t recNo) = 0;

protected:
    /// To be called for each record that was added (1), updated (0) or deleted (-1).
    void CountChange(int addedRecords) {
        FTableState = static_cast<std::int32_t>(static_cast<std::uint32_t>(FTableState) + 1);
        FRecordCount += addedRecords;
        ++FChangeCount;
    }

private:
    int FRecordBufferSize;
    std::int64_t FRecordCount = 0;
    std::int32_t FTableState = 0;
    std::uint64_t FChangeCount = 0;
    std::uint64_t FOutdatedAt = 0;
};

}  // namespace kes
