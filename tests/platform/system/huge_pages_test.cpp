#include "platform/system/huge_pages.hpp"

#include <gtest/gtest.h>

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
