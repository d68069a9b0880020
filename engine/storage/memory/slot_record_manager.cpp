#include "engine/storage/memory/slot_record_manager.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kes {

bool TKESSlotRecordManager::ReadRecord(TSessionID /*sessionID*/, TKESPageItemID recordID,
                                       platform::TMutableBytes record) {
    const platform::TBytes stored = FindRecord(recordID.PageNo);
    if (!record.empty()) platform::CopyBytes(stored, record);
    return !stored.empty();
}

void TKESSlotRecordManager::GetRecordBuffer(TSessionID sessionID, TKESNavigationInfo& info) {
    if (RecordCount() == 0) {
        info.GetRecordResult = grrEOF;
        return;
    }
    std::int64_t slotNo = info.FirstPosition ? -1 : info.LastPosition ? EndSlot() : info.RecordID.PageNo;
    if (info.GetRecordMode != grmCurrent) {
        const bool forward = info.GetRecordMode == grmNext;
        const auto neighbour = FindNeighbour(slotNo, forward);
        if (!neighbour) {
            info.GetRecordResult = forward ? grrEOF : grrBOF;
            return;
        }
        slotNo = *neighbour;
    }
    const TKESPageItemID recordID = RecordIDOf(slotNo);
    if (!ReadRecord(sessionID, recordID, info.RecordBuffer)) {
        info.GetRecordResult = grrError;
        return;
    }
    info.RecordID = recordID;
    info.FirstPosition = info.LastPosition = false;
    info.GetRecordResult = grrOK;
}

void TKESSlotRecordManager::ExtendRun(TSessionID /*sessionID*/, TKESRecordRun& run) {
    constexpr std::size_t RunLength = 64;
    const bool hasGaps = RecordCount() < EndSlot();
    for (std::int64_t slotNo = run.RecordID(0).PageNo + 1; run.Count() < RunLength; ++slotNo) {
        if (hasGaps) slotNo = SkipGap(slotNo - 1, true).value_or(EndSlot());
        const platform::TBytes stored = FindRecord(slotNo);
        if (stored.empty()) break;
        platform::CopyBytes(stored, run.RecordsForWriting(run.Count(), 1));
        run.Keep(RecordIDOf(slotNo));
    }
}

TKESPageItemID TKESSlotRecordManager::RecordIDOf(std::int64_t slotNo) {
    if (slotNo > std::numeric_limits<TPageNo>::max()) throw std::length_error("Too many records in one table");
    return {static_cast<TPageNo>(slotNo), 0};
}

std::optional<std::int64_t> TKESSlotRecordManager::FindNeighbour(std::int64_t slotNo, bool forward) const {
    if (RecordCount() < EndSlot()) return SkipGap(slotNo, forward);
    const std::int64_t neighbour =
        forward ? std::max<std::int64_t>(slotNo + 1, 0) : std::min(slotNo, RecordCount()) - 1;
    if (neighbour < 0 || neighbour >= RecordCount()) return std::nullopt;
    return neighbour;
}

}  // namespace kes
