#include "platform/system/huge_pages.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace platform {
namespace {

std::byte* MapHugePages(std::size_t size) {
    // A huge page more than is needed, of which the ends that lie outside the alignment go back at once.
    if (size > std::numeric_limits<std::size_t>::max() - 2 * HugePageSize) return nullptr;
    const std::size_t mapped = RoomSizeFor(size) + HugePageSize;
    void* const mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    auto* const begin = static_cast<std::byte*>(mapping);
    const std::size_t head = (HugePageSize - std::bit_cast<std::uintptr_t>(begin) % HugePageSize) % HugePageSize;
    if (head != 0) munmap(begin, head);
    munmap(begin + mapped - (HugePageSize - head), HugePageSize - head);
    madvise(begin + head, mapped - HugePageSize, MADV_HUGEPAGE);
    return begin + head;
}

}  // namespace

TRoomToFill TakeRoomToFill(std::size_t size, std::size_t alignment) {
    if (size >= LargeRoomSize) return {MapHugePages(size), {size}};
    // aligned_alloc asks for a multiple of the alignment.
    alignment = std::max(alignment, alignof(std::max_align_t));
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
    return {static_cast<std::byte*>(std::aligned_alloc(alignment, rounded)), {size}};
}

void GiveBackRoom(std::byte* room, std::size_t size) noexcept {
    if (size < LargeRoomSize) return std::free(room);
    if (room != nullptr) munmap(room, RoomSizeFor(size));
}

}  // namespace platform
