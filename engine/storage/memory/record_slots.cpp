#include "engine/storage/memory/record_slots.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

constexpr unsigned MaxBlockSize = 65536;
/// Each buffer is for as many blocks as those before it, up to so many, so that a large row lies mostly in huge pages
/// and a small one takes little. It holds as many as fill its room.
constexpr std::size_t MaxBlocksPerBuffer = 128;

}  // namespace

TKESRecordSlots::TKESRecordSlots(int slotSize)
    : FSlotSize(slotSize), FShift(static_cast<int>(std::bit_width(std::max(MaxBlockSize / slotSize, 1U))) - 1) {}

void TKESRecordSlots::AddBlocks() {
    const std::size_t blockSize = static_cast<std::size_t>(FSlotSize) << FShift;
    const std::size_t wanted =
        blockSize > MaxBlockSize ? 1 : std::clamp<std::size_t>(FBlocks.size(), 1, MaxBlocksPerBuffer);
    const std::size_t count = platform::RoomSizeFor(blockSize * wanted) / blockSize;
    // The lists first, so that a failure leaves the row as it was.
    FBuffers.reserve(FBuffers.size() + 1);
    FBlocks.reserve(FBlocks.size() + count);
    platform::TRoomToFill buffer = platform::TakeRoomToFill(blockSize * count);
    if (buffer == nullptr) throw EKESException(30015, "GetMem error: %s", "Out of memory");
    std::byte* const blocks = FBuffers.emplace_back(std::move(buffer)).get();
    for (std::size_t i = 0; i < count; ++i) FBlocks.emplace_back(blocks + i * blockSize, blockSize);
}

}  // namespace kes
