#include "platform/system/huge_pages.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace platform {
namespace {

/// Nothing when the result would not fit.
std::size_t RoundUp(std::size_t size, std::size_t step) {
    return size <= std::numeric_limits<std::size_t>::max() - step ? (size + step - 1) / step * step : 0;
}

std::byte* MapHugePages(std::size_t size) {
    // A huge page more than is needed, of which the ends that lie outside the alignment go back at once.
    const std::size_t mapped = RoundUp(size, HugePageSize) + HugePageSize;
    if (mapped == HugePageSize) return nullptr;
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
    alignment = std::max(alignment, alignof(std::max_align_t));
    return {static_cast<std::byte*>(std::aligned_alloc(alignment, RoundUp(std::max<std::size_t>(size, 1), alignment))),
            {size}};
}

void GiveBackRoom(std::byte* room, std::size_t size) noexcept {
    if (size < LargeRoomSize) return std::free(room);
    if (room != nullptr) munmap(room, RoundUp(size, HugePageSize));
}

}  // namespace platform
