#pragma once

#include <cstddef>

// A test program that links the library replaced_heap has its operator new and operator delete replaced: every block
// is asked of TakeBlock, which the program defines, and goes back to free. The sanitizers see the malloc and free
// below it.

namespace test {

/// The block for one operator new, from malloc or aligned_alloc, or null to refuse it as when the memory is used up.
/// `alignment` is 0 for the ordinary alignment.
void* TakeBlock(std::size_t size, std::size_t alignment) noexcept;

/// A block of malloc, or of aligned_alloc for an `alignment` other than 0; a size of 0 takes 1 byte.
void* AllocateBlock(std::size_t size, std::size_t alignment) noexcept;

}  // namespace test
