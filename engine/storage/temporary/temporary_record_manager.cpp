#include "engine/storage/temporary/temporary_record_manager.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "engine/storage/temporary/spilling.hpp"

namespace kes {

using platform::TBytes;

namespace {

/// Enough to make a scan cheap, and little enough for reading in the order of an index.
constexpr int MaxRunSize = 8192;

}  // namespace

TKESTemporaryRecordManager::TKESTemporaryRecordManager(int recordBufferSize, bool disableTempFiles)
    : TKESSlotRecordManager(recordBufferSize),
      FMaxCachedRecordCount(MaxItemsInMemory(recordBufferSize, disableTempFiles)),
      FRunSize(std::int64_t{std::max(MaxRunSize / recordBufferSize, 1)} * recordBufferSize),
      FCache(recordBufferSize) {}

void TKESTemporaryRecordManager::Empty(TSessionID /*sessionID*/) {
    FCache.Clear();
    FSpill = {};
    SetCounters(TableState(), 0);
}

TKESPageItemID TKESTemporaryRecordManager::AddRecord(TSessionID /*sessionID*/, TBytes record) {
    const std::int64_t slotNo = RecordCount();
    const TKESPageItemID recordID = RecordIDOf(slotNo);
    record = record.first(RecordBufferSize());
    if (slotNo < FMaxCachedRecordCount) {
        FCache.Provide(slotNo);
        platform::CopyBytes(record, FCache[slotNo]);
    } else {
        Spill(record);
    }
    CountChange(1);
    return recordID;
}

TBytes TKESTemporaryRecordManager::FindRecord(std::int64_t slotNo) {
    if (slotNo < 0 || slotNo >= RecordCount()) return {};
    if (slotNo < FMaxCachedRecordCount) return FCache[slotNo];
    return FindSpilled((slotNo - FMaxCachedRecordCount) * RecordBufferSize()).first(RecordBufferSize());
}

void TKESTemporaryRecordManager::Spill(TBytes record) {
    if (std::ssize(FSpill.Unwritten) == FRunSize) {
        ProvideSpillFile(FSpill.File).WriteAt(FSpill.FileSize, FSpill.Unwritten);
        FSpill.FileSize += FRunSize;
        FSpill.Unwritten.clear();
    }
    FSpill.Unwritten.insert(FSpill.Unwritten.end(), record.begin(), record.end());
}

TBytes TKESTemporaryRecordManager::FindSpilled(std::int64_t offset) {
    if (offset >= FSpill.FileSize) return TBytes(FSpill.Unwritten).subspan(offset - FSpill.FileSize);
    const std::int64_t runOffset = offset - offset % FRunSize;
    if (runOffset != FSpill.OffsetOfRunReadLast) {
        FSpill.OffsetOfRunReadLast = -1;
        FSpill.RunReadLast.resize(FRunSize);
        if (FSpill.File->ReadAt(runOffset, FSpill.RunReadLast) < FSpill.RunReadLast.size()) {
            throw EKESException(10127, "Error retrieving record");
        }
        FSpill.OffsetOfRunReadLast = runOffset;
    }
    return TBytes(FSpill.RunReadLast).subspan(offset - runOffset);
}

}  // namespace kes
