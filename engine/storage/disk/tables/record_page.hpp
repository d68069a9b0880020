#pragma once

#include <bit>
#include <optional>

#include "platform/base/bytes.hpp"

namespace kes {

/// How the records of one table lie in the data of its record pages: N slots of S bytes, the size of a disk record.
///
///   offset       size         content
///        0       B = ⌈N / 8⌉  a bit for each slot, lowest bit first, set when the slot is occupied
///        B + i·S S            slot i
///
/// The functions take the data of such a page, and slot numbers from 0 to N - 1 unless they say otherwise.
class TKESSmallRecordPage {
public:
    /// Raises 20174 when not even one record fits.
    TKESSmallRecordPage(int pageDataSize, int diskRecordSize);

    int MaxRecordsOnPage() const { return FMaxRecordsOnPage; }
    int SlotOffset(int slot) const { return FRecordDataOffset + slot * FRecordSize; }

    platform::TBytes Slot(platform::TBytes data, int slot) const { return data.subspan(SlotOffset(slot), FRecordSize); }
    platform::TMutableBytes SlotForWriting(platform::TMutableBytes data, int slot) const {
        return data.subspan(SlotOffset(slot), FRecordSize);
    }

    /// Any number that is not negative may be asked for.
    bool IsOccupied(platform::TBytes data, int slot) const {
        return slot < FMaxRecordsOnPage && (std::to_integer<unsigned>(data[slot / 8]) >> slot % 8 & 1) != 0;
    }
    static void SetOccupied(platform::TMutableBytes data, int slot, bool occupied);

    std::optional<int> FindFreeSlot(platform::TBytes data) const;
    /// Calls `visit` with each occupied slot above `slot`, in order.
    template <class TVisit>
    void ForEachSlotAfter(platform::TBytes data, int slot, TVisit visit) const {
        const int first = slot + 1;
        for (int byteNo = first / 8; byteNo < FRecordDataOffset; ++byteNo) {
            unsigned bits = std::to_integer<unsigned>(data[byteNo]);
            if (byteNo == first / 8) bits &= ~0U << first % 8;
            for (; bits != 0; bits &= bits - 1) {
                const int found = 8 * byteNo + std::countr_zero(bits);
                if (found >= FMaxRecordsOnPage) return;
                visit(found);
            }
        }
    }
    /// The nearest occupied slot above, or below, any number.
    std::optional<int> FindNextSlot(platform::TBytes data, int slot) const;
    std::optional<int> FindPriorSlot(platform::TBytes data, int slot) const;

    int RecordCount(platform::TBytes data) const { return GetRecNoOnPage(data, FMaxRecordsOnPage); }
    /// The occupied slots below `slot`.
    int GetRecNoOnPage(platform::TBytes data, int slot) const;
    /// The slot that has that many occupied ones below it.
    std::optional<int> FindSlotByRecNo(platform::TBytes data, int recNoOnPage) const;

private:
    int FRecordSize;
    int FMaxRecordsOnPage;
    int FRecordDataOffset;
};

}  // namespace kes
