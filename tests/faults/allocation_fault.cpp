#include "tests/faults/allocation_fault.hpp"

#include <cstdlib>
#include <new>

namespace test {
namespace {

thread_local bool IsCounting = false;
thread_local std::int64_t Counted = 0;
/// 0 fails nothing.
thread_local std::int64_t FailAt = 0;
thread_local bool HasFailed = false;

/// Null for the block that is to fail.
void* Take(std::size_t size, std::size_t alignment = 0) noexcept {
    if (IsCounting && ++Counted == FailAt) {
        HasFailed = true;
        return nullptr;
    }
    if (size == 0) size = 1;
    if (alignment == 0) return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* TakeOrThrow(std::size_t size, std::size_t alignment = 0) {
    void* const block = Take(size, alignment);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

}  // namespace

void FailAllocation(std::int64_t n) {
    Counted = 0;
    FailAt = n;
    HasFailed = false;
    IsCounting = true;
}

void CountAllocations() {
    FailAllocation(0);
}

void HealAllocations() {
    IsCounting = false;
    FailAt = 0;
}

std::int64_t AllocationsCounted() {
    return Counted;
}

bool HasAllocationFailed() {
    return HasFailed;
}

}  // namespace test

void* operator new(std::size_t size) {
    return test::TakeOrThrow(size);
}
void* operator new[](std::size_t size) {
    return test::TakeOrThrow(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return test::TakeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return test::TakeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return test::Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return test::Take(size);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return test::Take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return test::Take(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
