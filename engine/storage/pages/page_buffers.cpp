#include "engine/storage/pages/page_buffers.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "platform/system/huge_pages.hpp"

namespace kes {
namespace {

constexpr std::size_t HugePageSize = 2 * 1024 * 1024;
constexpr std::size_t SystemPageSize = 4096;

std::size_t RoundUp(std::size_t value, std::size_t step) {
    return (value + step - 1) / step * step;
}

}  // namespace

platform::TMutableBytes TKESPageBuffers::Take() {
    if (FFree.empty()) AddRun();
    std::byte* const buffer = FFree.back();
    FFree.pop_back();
    return {buffer, FBufferSize};
}

// Most stores hold a few pages, so the runs start small.
void TKESPageBuffers::AddRun() {
    const std::size_t count = FNextRunBufferCount;
    const std::size_t size = count * FBufferSize;
    const std::size_t alignment = size >= HugePageSize ? HugePageSize : SystemPageSize;
    // The lists first, so that a run that is had is never lost, and giving a buffer back never allocates.
    FRuns.reserve(FRuns.size() + 1);
    FFree.reserve(FBufferCount + count);
    auto* const run = static_cast<std::byte*>(std::aligned_alloc(alignment, RoundUp(size, alignment)));
    if (run == nullptr) throw EKESException(30015, "GetMem error: %s", "Out of memory");
    FRuns.emplace_back(run);
    FNextRunBufferCount = std::max(std::min(2 * count, HugePageSize / FBufferSize), count);

    platform::PreferHugePages({run, size});
    FBufferCount += count;
    // The lowest first, which is the order in which the system fills the run.
    for (std::size_t i = count; i-- > 0;) FFree.push_back(run + i * FBufferSize);
}

}  // namespace kes
