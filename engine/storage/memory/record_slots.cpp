#include "engine/storage/memory/record_slots.hpp"

#include <algorithm>
#include <bit>

namespace kes {
namespace {

constexpr unsigned MaxBlockSize = 65536;

}  // namespace

TKESRecordSlots::TKESRecordSlots(int slotSize)
    : FSlotSize(slotSize), FShift(static_cast<int>(std::bit_width(std::max(MaxBlockSize / slotSize, 1U))) - 1) {}

}  // namespace kes
