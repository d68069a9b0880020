#include "engine/storage/pages/page_buffers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace kes {
namespace {

// Enough for several runs, the last of them a whole huge page.
constexpr int BufferCount = 600;

TEST(PageBuffers, HandsOutSeparateAlignedBuffersAndReusesThoseGivenBack) {
    for (const std::size_t size : {std::size_t{4096}, std::size_t{1024}, std::size_t{16384}}) {
        TKESPageBuffers buffers(size);
        std::vector<platform::TMutableBytes> taken;
        for (int i = 0; i < BufferCount; ++i) {
            taken.push_back(buffers.Take());
            ASSERT_EQ(taken.back().size(), size);
            std::ranges::fill(taken.back(), static_cast<std::byte>(i));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(taken.back().data()) % std::min<std::size_t>(size, 4096), 0U);
        }
        for (int i = 0; i < BufferCount; ++i) {
            ASSERT_TRUE(std::ranges::all_of(taken[i], [&](std::byte b) { return b == static_cast<std::byte>(i); }))
                << size << " " << i;
        }

        std::set<std::byte*> given;
        for (int i = 0; i < BufferCount; i += 3) given.insert(taken[i].data());
        for (std::byte* buffer : given) buffers.Give(buffer);
        std::set<std::byte*> again;
        for (std::size_t i = 0; i < given.size(); ++i) again.insert(buffers.Take().data());
        EXPECT_EQ(again, given) << size;
    }
}

}  // namespace
}  // namespace kes
