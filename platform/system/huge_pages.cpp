#include "platform/system/huge_pages.hpp"

#include <sys/mman.h>

#include <memory>

namespace platform {

void PreferHugePages(TBytes memory) {
    constexpr std::size_t HugePageSize = 2 * 1024 * 1024;
    void* begin = const_cast<std::byte*>(memory.data());
    std::size_t size = memory.size();
    if (std::align(HugePageSize, HugePageSize, begin, size)) madvise(begin, size - size % HugePageSize, MADV_HUGEPAGE);
}

}  // namespace platform
