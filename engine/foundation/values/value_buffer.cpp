#include "engine/foundation/values/value_buffer.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

std::unique_ptr<std::byte[]> NewBlock(std::size_t size) {
    try {
        return std::make_unique_for_overwrite<std::byte[]>(size);
    } catch (const std::bad_alloc&) {
        throw EKESException(30054, "Cannot copy data into new memory");
    }
}

}  // namespace

TKESValueBuffer& TKESValueBuffer::operator=(TKESValueBuffer&& other) noexcept {
    FInline = other.FInline;
    FHeap = std::move(other.FHeap);
    FCapacity = std::exchange(other.FCapacity, InlineSize);
    FSize = std::exchange(other.FSize, 0);
    return *this;
}

void TKESValueBuffer::Assign(platform::TBytes head, platform::TBytes tail, std::size_t zeros) {
    const std::size_t size = head.size() + tail.size() + zeros;
    // The sources may lie in the old block, so it lives until they are copied.
    std::unique_ptr<std::byte[]> oldBlock;
    if (size > FCapacity) {
        const std::size_t capacity = std::max(size, 2 * FCapacity);
        oldBlock = std::exchange(FHeap, NewBlock(capacity));
        FCapacity = capacity;
    }
    std::byte* const start = Start();
    if (!tail.empty()) std::memmove(start + head.size(), tail.data(), tail.size());
    if (!head.empty() && head.data() != start) std::memmove(start, head.data(), head.size());
    for (std::size_t i = size - zeros; i < size; ++i) start[i] = std::byte{0};
    FSize = size;
}

}  // namespace kes
