#include "engine/components/key_buffers.hpp"

#include <algorithm>

#include "engine/foundation/record_buffer.hpp"

namespace kes {

void TKESKey::Reset(TKESCursor& cursor) {
    Record.resize(static_cast<std::size_t>(cursor.RecordSize()));
    ClearRecord(cursor.FieldDefs(), Record);
    Modified = false;
    Exclusive = false;
    FieldCount = 0;
}

int TKESKey::ComparedFieldCount(int indexFieldCount) const {
    return FieldCount > 0 ? std::min(FieldCount, indexFieldCount) : indexFieldCount;
}

TKESKeyBuffers::TKESKeyBuffers(TKESCursor& cursor) : LCursor(cursor) {
    Lookup.Reset(cursor);
    RangeStart = RangeEnd = FAppliedStart = FAppliedEnd = Lookup;
}

bool TKESKeyBuffers::SetCursorRange(int indexFieldCount) {
    ClearStringFieldsGarbage(LCursor.FieldDefs(), RangeStart.Record);
    ClearStringFieldsGarbage(LCursor.FieldDefs(), RangeEnd.Record);
    if (RangeStart == FAppliedStart && RangeEnd == FAppliedEnd) return false;

    const auto boundOf = [&](const TKESKey& key) {
        return TKESRangeBound{key.Record, key.ComparedFieldCount(indexFieldCount), key.Exclusive};
    };
    LCursor.ApplyRange(boundOf(RangeStart), boundOf(RangeEnd));
    FAppliedStart = RangeStart;
    FAppliedEnd = RangeEnd;
    return true;
}

bool TKESKeyBuffers::ResetCursorRange() {
    const bool wasApplied = LCursor.Restrictions().IsRangeApplied();
    LCursor.ResetRange();
    FAppliedStart.Reset(LCursor);
    FAppliedEnd.Reset(LCursor);
    return wasApplied;
}

}  // namespace kes
