#include "tests/faults/allocation_fault.hpp"

#include "tests/support/heap/replaced_heap.hpp"

namespace test {
namespace {

thread_local bool IsCounting = false;
thread_local std::int64_t Counted = 0;
/// 0 fails nothing.
thread_local std::int64_t FailAt = 0;
thread_local bool HasFailed = false;
thread_local bool FailsOnward = false;
thread_local std::size_t LargestBlock = std::numeric_limits<std::size_t>::max();

}  // namespace

void* TakeBlock(std::size_t size, std::size_t alignment) noexcept {
    if (size > LargestBlock) return nullptr;
    if (IsCounting && (++Counted == FailAt || (FailsOnward && FailAt != 0 && Counted > FailAt))) {
        HasFailed = true;
        return nullptr;
    }
    return AllocateBlock(size, alignment);
}

void FailAllocation(std::int64_t n) {
    Counted = 0;
    FailAt = n;
    FailsOnward = false;
    HasFailed = false;
    IsCounting = true;
}

void FailAllocationsFrom(std::int64_t n) {
    FailAllocation(n);
    FailsOnward = true;
}

void CountAllocations() {
    FailAllocation(0);
}

void RefuseBlocksAbove(std::size_t size) {
    LargestBlock = size;
}

void HealAllocations() {
    LargestBlock = std::numeric_limits<std::size_t>::max();
    IsCounting = false;
    FailAt = 0;
    FailsOnward = false;
}

std::int64_t AllocationsCounted() {
    return Counted;
}

bool HasAllocationFailed() {
    return HasFailed;
}

}  // namespace test
