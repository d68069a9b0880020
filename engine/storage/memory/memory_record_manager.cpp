#include "engine/storage/memory/memory_record_manager.hpp"

namespace kes {

using platform::TBytes;

void TKESMemoryRecordManager::Empty(TSessionID /*sessionID*/) {
    FSlots.Clear();
    FLiveSlots = {};
    FEndSlot = 0;
    SetCounters(TableState(), 0);
}

TKESPageItemID TKESMemoryRecordManager::AddRecord(TSessionID /*sessionID*/, TBytes record) {
    const TKESPageItemID recordID = RecordIDOf(FEndSlot);
    FSlots.Provide(FEndSlot);
    if (FEndSlot == FLiveSlots.Size()) FLiveSlots.SetSize(FEndSlot + 1);

    platform::CopyBytes(record.first(RecordBufferSize()), FSlots[FEndSlot]);
    FLiveSlots.SetBit(FEndSlot++, true);
    CountChange(1);
    return recordID;
}

bool TKESMemoryRecordManager::UpdateRecord(TSessionID /*sessionID*/, TBytes record, TKESPageItemID recordID) {
    if (!IsLive(recordID.PageNo)) return false;
    platform::CopyBytes(record.first(RecordBufferSize()), FSlots[recordID.PageNo]);
    CountChange(0);
    return true;
}

bool TKESMemoryRecordManager::DeleteRecord(TSessionID /*sessionID*/, TKESPageItemID recordID) {
    if (!IsLive(recordID.PageNo)) return false;
    FLiveSlots.SetBit(recordID.PageNo, false);
    FEndSlot = FLiveSlots.FindPrior(FEndSlot).value_or(-1) + 1;
    CountChange(-1);
    return true;
}

std::int64_t TKESMemoryRecordManager::GetRecNo(TSessionID /*sessionID*/, TKESPageItemID recordID) {
    if (recordID.PageNo < 0 || recordID.PageNo >= FLiveSlots.Size()) return -1;
    return FLiveSlots.GetBitPositionByBitNo(recordID.PageNo) + 1;
}

TKESPageItemID TKESMemoryRecordManager::GetRecordIDByRecNo(TSessionID /*sessionID*/, std::int64_t recNo) {
    return RecordIDOf(FLiveSlots.GetBitNoByBitPosition(recNo - 1));
}

TBytes TKESMemoryRecordManager::FindRecord(std::int64_t slotNo) {
    return IsLive(slotNo) ? FSlots[slotNo] : TBytes();
}

std::optional<std::int64_t> TKESMemoryRecordManager::SkipGap(std::int64_t slotNo, bool forward) const {
    return forward ? FLiveSlots.FindNext(slotNo) : FLiveSlots.FindPrior(slotNo);
}

}  // namespace kes
