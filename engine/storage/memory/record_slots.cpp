#include "engine/storage/memory/record_slots.hpp"

#include <algorithm>
#include <bit>

#include "platform/system/huge_pages.hpp"

namespace kes {
namespace {

constexpr unsigned MaxBlockSize = 65536;
/// A row of so many blocks is large, and from then on takes that many at a time, which makes room for huge pages.
constexpr std::size_t ManyBlocks = 128;

}  // namespace

TKESRecordSlots::TKESRecordSlots(int slotSize)
    : FSlotSize(slotSize), FShift(static_cast<int>(std::bit_width(std::max(MaxBlockSize / slotSize, 1U))) - 1) {}

void TKESRecordSlots::AddBlocks() {
    const std::int64_t blockSize = FSlotSize << FShift;
    const std::size_t count = FBlocks.size() < ManyBlocks || blockSize > MaxBlockSize ? 1 : ManyBlocks;
    const platform::TMutableBytes bytes = FBuffers.emplace_back(MemoryManager.GetMem(blockSize * count)).Bytes();
    platform::PreferHugePages(bytes);
    for (std::size_t i = 0; i < count; ++i) FBlocks.push_back(bytes.subspan(i * blockSize, blockSize));
}

}  // namespace kes
