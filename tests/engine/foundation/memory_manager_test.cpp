#include "engine/foundation/memory_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system/available_memory.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/failure_text.hpp"

namespace kes {
namespace {

TEST(MemoryManager, CountsWhatItHandsOutAndHoldsItToTheLimit) {
    TKESMemoryManager manager(1000);
    {
        TKESBuffer first = manager.GetMem(500);
        const TKESBuffer copy = first;
        const TKESBuffer moved = std::move(first);
        EXPECT_EQ(manager.TotalMemAllocated(), 1000);
        EXPECT_KES_ERROR(30004, manager.GetMem(1));
    }
    EXPECT_EQ(manager.TotalMemAllocated(), 0);
}

TEST(MemoryManager, RefusesImpossibleSizes) {
    EXPECT_KES_ERROR(30286, MemoryManager.GetMem(0));
    for (const std::int64_t size : {std::int64_t{-1}, std::int64_t{1} << 31, std::int64_t{1} << 32}) {
        EXPECT_KES_ERROR(30015, MemoryManager.AllocMem(size)) << size;
        EXPECT_RAISES_WITH("the file is damaged", MemoryManager.GetMem(size)) << size;
    }
}

TEST(MemoryManager, ResizingKeepsTheContentAlsoWhenItFails) {
    TKESMemoryManager manager;
    TKESBuffer buffer = manager.GetMem(4);
    std::ranges::fill(buffer.Bytes(), std::byte{7});
    buffer.ReallocMem(2);
    buffer.ReallocMemAndClearTail(5);
    EXPECT_KES_ERROR(30014, buffer.ReallocMem(0));
    EXPECT_EQ(test::ToHex(buffer), "0707000000");
    EXPECT_EQ(manager.TotalMemAllocated(), 5);
}

TEST(MemoryManager, ReportsAWriteOutsideTheBlockAndStillTakesItBack) {
    TKESMemoryManager manager;
    for (const auto& [offset, code] : {std::pair{10, 30137}, std::pair{-1, 30001}}) {
        TKESBuffer buffer = manager.GetMem(10);
        buffer.Bytes().data()[offset] = std::byte{0};
        EXPECT_KES_ERROR(30014, buffer.ReallocMem(20));
        EXPECT_KES_ERROR(code, buffer.FreeAndNillMem());
        EXPECT_TRUE(buffer.IsEmpty());
        EXPECT_EQ(manager.TotalMemAllocated(), 0);
    }
}

TEST(MemoryManager, CapsTheFreeMemoryInsteadOfWrappingIt) {
    const platform::TScopedAvailableMemory memory((std::uint64_t{8} << 30) + 5);
    EXPECT_EQ(MemoryManager.GetFreeMemorySize(), 0xFFFFFFFF);
    EXPECT_EQ(TKESMemoryManager(1000).GetFreeMemorySize(), 1000);
}

}  // namespace
}  // namespace kes
