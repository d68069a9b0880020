#include "engine/storage/pages/page_buffers.hpp"

#include <algorithm>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "platform/system/huge_pages.hpp"

namespace kes {
namespace {

constexpr std::size_t SystemPageSize = 4096;

}  // namespace

platform::TMutableBytes TKESPageBuffers::Take() {
    if (FFree.empty()) AddRun();
    std::byte* const buffer = FFree.back();
    FFree.pop_back();
    return {buffer, FBufferSize};
}

// Most stores hold a few pages, so the runs start small.
void TKESPageBuffers::AddRun() {
    const std::size_t count = platform::RoomSizeFor(FNextRunBufferCount * FBufferSize) / FBufferSize;
    const std::size_t size = count * FBufferSize;
    // The lists first, so that a run that is had is never lost, and giving a buffer back never allocates.
    FRuns.reserve(FRuns.size() + 1);
    FFree.reserve(FBufferCount + count);
    platform::TRoomToFill room = platform::TakeRoomToFill(size, SystemPageSize);
    if (room == nullptr) RaiseOutOfMemory();
    std::byte* const run = FRuns.emplace_back(std::move(room)).get();
    FNextRunBufferCount = std::max(std::min(2 * count, platform::HugePageSize / FBufferSize), count);
    FBufferCount += count;
    // The lowest first, which is the order in which the system fills the run.
    for (std::size_t i = count; i-- > 0;) FFree.push_back(run + i * FBufferSize);
}

}  // namespace kes
