#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

// Every block that operator new hands out in this program is counted, on the thread that asks for a failure, so that a
// test can refuse the n-th of them as when the memory is used up.

namespace test {

/// Makes the `n`-th block asked for from now on (counted from 1) fail with std::bad_alloc, once; the others pass.
void FailAllocation(std::int64_t n);
/// Makes every block from the `n`-th on fail, as when memory stays short, until HealAllocations.
void FailAllocationsFrom(std::int64_t n);
/// Makes every block of more than `size` bytes fail, until HealAllocations.
void RefuseBlocksAbove(std::size_t size);
/// Counts the blocks asked for from now on, and fails none.
void CountAllocations();
/// Stops counting and failing.
void HealAllocations();
/// The blocks asked for since FailAllocation or CountAllocations.
std::int64_t AllocationsCounted();
/// Whether the failure of the last FailAllocation has struck.
bool HasAllocationFailed();

}  // namespace test
