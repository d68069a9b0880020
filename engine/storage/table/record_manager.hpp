#pragma once

#include <cassert>
#include <cstdint>
#include <vector>

#include "engine/foundation/navigation.hpp"
#include "engine/foundation/page_item_id.hpp"
#include "engine/foundation/session_id.hpp"
#include "engine/storage/btree/record_source.hpp"
#include "platform/base/bytes.hpp"

namespace kes {

/// Records that follow one another in a walk, in their memory form, as one read of the table gave them. They hold for
/// as long as the ChangeCount of the table's records stays that of the read, and are read only through the record
/// manager's View, which sees to that.
class TKESRecordRun {
public:
    std::size_t Count() const { return FRecordIDs.size(); }
    TKESPageItemID RecordID(std::size_t i) const { return FRecordIDs[i]; }
    std::uint64_t ChangeCount() const { return FChangeCount; }

    /// Room for the records from `first` on, `count` of them. Those from Count() on are in the run once Keep gives
    /// their ids. The room stays where it is until RecordsForWriting is asked for more.
    platform::TMutableBytes RecordsForWriting(std::size_t first, std::size_t count) {
        if (FRecords.size() < (first + count) * FRecordSize) FRecords.resize((first + count) * FRecordSize);
        return platform::TMutableBytes(FRecords).subspan(first * FRecordSize, count * FRecordSize);
    }
    void Keep(TKESPageItemID recordID) { FRecordIDs.push_back(recordID); }

private:
    friend class TKESBaseRecordManager;

    void Begin(std::uint64_t changeCount, std::size_t recordSize) {
        FRecordIDs.clear();
        FChangeCount = changeCount;
        FRecordSize = recordSize;
    }
    TKESRecordsView View(std::size_t first, std::size_t count) const {
        return {.RecordIDs = std::span(FRecordIDs).subspan(first, count),
                .Records = platform::TBytes(FRecords).subspan(first * FRecordSize, count * FRecordSize),
                .RecordSize = FRecordSize};
    }

    std::vector<TKESPageItemID> FRecordIDs;
    platform::TByteVector FRecords;
    std::size_t FRecordSize = 0;
    std::uint64_t FChangeCount = 0;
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
        LoadCounters(tableState, recordCount);
    }
    /// Takes over stored counters as they are, for an owner that learns by other means whether the records have
    /// changed.
    void LoadCounters(std::int32_t tableState, std::int64_t recordCount) {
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

    /// Empties `run` for records that are read from now on.
    void BeginRun(TKESRecordRun& run) const { run.Begin(FChangeCount, FRecordBufferSize); }
    /// Whether the records of `run` are still those of the table.
    bool IsCurrent(const TKESRecordRun& run) const { return run.ChangeCount() == FChangeCount; }
    /// Records `first` to `first + count` of the run.
    // REQUIRES: IsCurrent(run), and first + count <= run.Count().
    TKESRecordsView View(const TKESRecordRun& run, std::size_t first, std::size_t count) const {
        assert(IsCurrent(run) && first + count <= run.Count());
        return run.View(first, count);
    }
    /// Begins `run` with the record that a step forward from `info` leads to, as GetRecordBuffer finds it, and goes on
    /// with those that the store can give at little cost, such as the rest of its page. With any result but grrOK the
    /// run is empty. `info.RecordBuffer` is not used.
    TKESGetRecordResult ReadRun(TSessionID sessionID, TKESNavigationInfo info, TKESRecordRun& run);

    /// Record numbers count from 1 in storage order. The record exists, and the number lies within the record count.
    virtual std::int64_t GetRecNo(TSessionID sessionID, TKESPageItemID recordID) = 0;
    virtual TKESPageItemID GetRecordIDByRecNo(TSessionID sessionID, std::int64_t recNo) = 0;

protected:
    /// Adds to a run of one record those that follow it at little cost.
    virtual void ExtendRun(TSessionID /*sessionID*/, TKESRecordRun& /*run*/) {}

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
