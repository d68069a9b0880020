#include "platform/system/huge_pages.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>

namespace platform {
namespace {

bool IsAlignedTo(const void* room, std::size_t alignment) {
    return std::bit_cast<std::uintptr_t>(room) % alignment == 0;
}

TEST(RoomToFill, IsAlignedAsAskedAndLargeRoomToAHugePage) {
    struct TCase {
        std::size_t Size;
        std::size_t Alignment;
        std::size_t AlignedTo;
    };
    for (const auto [size, alignment, alignedTo] : {TCase{1, 16, 16},
                                                    {4096, 4096, 4096},
                                                    {LargeRoomSize - 1, 4096, 4096},
                                                    {LargeRoomSize, 16, HugePageSize},
                                                    {3 * HugePageSize + 1, 4096, HugePageSize}}) {
        const TRoomToFill room = TakeRoomToFill(size, alignment);
        ASSERT_NE(room, nullptr) << size;
        EXPECT_TRUE(IsAlignedTo(room.get(), alignedTo)) << size;
        // The sanitizers see room that is too small.
        std::fill_n(room.get(), size, std::byte{1});
    }
    EXPECT_EQ(TakeRoomToFill(std::numeric_limits<std::size_t>::max() - 8), nullptr);
}

constexpr std::size_t SmallPageSize = 4096;

/// How many of the small pages of the range are mapped: mincore fails for one that is not.
std::size_t MappedPageCount(const std::byte* begin, std::size_t size) {
    std::size_t count = 0;
    unsigned char residence = 0;
    for (std::size_t offset = 0; offset < size; offset += SmallPageSize) {
        count += mincore(const_cast<std::byte*>(begin) + offset, SmallPageSize, &residence) == 0 ? 1 : 0;
    }
    return count;
}

// All of the rounded room may be used, the mapping ends with it, and all of it goes back: else every sort and result
// table would leave address space behind.
TEST(RoomToFill, LargeRoomIsMappedWholeAndGivenBackWhole) {
    for (const std::size_t size : {LargeRoomSize, HugePageSize + 1, 3 * HugePageSize - 4096, 3 * HugePageSize}) {
        const std::size_t rounded = RoomSizeFor(size);
        std::byte* room = nullptr;
        {
            TRoomToFill taken = TakeRoomToFill(size);
            room = taken.get();
            ASSERT_NE(room, nullptr) << size;
            std::fill_n(room, rounded, std::byte{1});
            EXPECT_EQ(MappedPageCount(room, rounded), rounded / SmallPageSize) << size;
            EXPECT_EQ(MappedPageCount(room + rounded, HugePageSize / 2), 0U) << size << ": the mapping goes on";
        }
        EXPECT_EQ(MappedPageCount(room, rounded), 0U) << size << ": room stays mapped after it went back";
    }
}

// The sanitizers see a block given back to the wrong allocator.
TEST(RoomToFill, TakesAVectorAcrossTheSizeOfLargeRoomAndBack) {
    TVectorToFill<std::uint64_t> items;
    const std::uint64_t count = 2 * LargeRoomSize / sizeof(std::uint64_t);
    for (std::uint64_t i = 0; i < count; ++i) items.push_back(i);
    EXPECT_TRUE(IsAlignedTo(items.data(), HugePageSize));
    EXPECT_EQ(std::accumulate(items.begin(), items.end(), std::uint64_t{0}), count * (count - 1) / 2);
    items.resize(10);
    items.shrink_to_fit();
    EXPECT_EQ(items.back(), 9U);
}

}  // namespace
}  // namespace platform
