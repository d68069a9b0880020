#include "engine/storage/disk/tables/record_page.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/foundation/exception.hpp"

namespace kes {

using platform::TBytes;

// A record costs its bytes and one bit, and one byte of the page is kept back.
TKESSmallRecordPage::TKESSmallRecordPage(int pageDataSize, int diskRecordSize)
    : FRecordSize(diskRecordSize),
      FMaxRecordsOnPage(static_cast<int>(8 * (pageDataSize - 1) / (8 * std::int64_t{diskRecordSize} + 1))),
      FRecordDataOffset((FMaxRecordsOnPage + 7) / 8) {
    if (FMaxRecordsOnPage == 0) {
        throw EKESException(20174,
                            "Cannot create table. Record is too large to fit in current database page. Please increase "
                            "page size of database file or decrease record size");
    }
}

void TKESSmallRecordPage::SetOccupied(platform::TMutableBytes data, int slot, bool occupied) {
    const std::byte bit = std::byte{1} << slot % 8;
    data[slot / 8] = occupied ? data[slot / 8] | bit : data[slot / 8] & ~bit;
}

std::optional<int> TKESSmallRecordPage::FindFreeSlot(TBytes data) const {
    for (int i = 0; i < FRecordDataOffset; ++i) {
        if (data[i] == std::byte{0xFF}) continue;
        const int slot = 8 * i + std::countr_one(std::to_integer<unsigned>(data[i]));
        if (slot < FMaxRecordsOnPage) return slot;
    }
    return std::nullopt;
}

std::optional<int> TKESSmallRecordPage::FindNextSlot(TBytes data, int slot) const {
    // A byte of the bitmap at a time.
    for (++slot; slot < FMaxRecordsOnPage; slot = (slot / 8 + 1) * 8) {
        const unsigned bits = std::to_integer<unsigned>(data[slot / 8]) >> slot % 8;
        if (bits == 0) continue;
        slot += std::countr_zero(bits);
        return slot < FMaxRecordsOnPage ? std::optional(slot) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<int> TKESSmallRecordPage::FindPriorSlot(TBytes data, int slot) const {
    for (slot = std::min(slot, FMaxRecordsOnPage) - 1; slot >= 0; --slot) {
        if (IsOccupied(data, slot)) return slot;
    }
    return std::nullopt;
}

int TKESSmallRecordPage::GetRecNoOnPage(TBytes data, int slot) const {
    slot = std::min(slot, FMaxRecordsOnPage);
    int count = std::popcount(std::to_integer<unsigned>(data[slot / 8]) % (1U << slot % 8));
    for (const std::byte bits : data.first(slot / 8)) count += std::popcount(std::to_integer<unsigned>(bits));
    return count;
}

std::optional<int> TKESSmallRecordPage::FindSlotByRecNo(TBytes data, int recNoOnPage) const {
    auto slot = FindNextSlot(data, -1);
    for (; slot && recNoOnPage > 0; --recNoOnPage) slot = FindNextSlot(data, *slot);
    return slot;
}

}  // namespace kes
