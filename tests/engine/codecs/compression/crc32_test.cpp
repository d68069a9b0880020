#include "engine/codecs/compression/crc32.hpp"

#include <gtest/gtest.h>

#include "tests/support/bytes.hpp"

namespace kes {
namespace {

TEST(CRC32, InvertsNothing) {
    EXPECT_EQ(CalculateCRC32(0, platform::BytesOf(std::string_view("123456789"))), 0x2DFD2D88U);
    EXPECT_EQ(CalculateCRC32(77, {}), 77U);
}

TEST(CRC32, AgreesWithItsDefinitionAtEveryLength) {
    constexpr std::uint32_t start = 0x9234ABCD;
    const platform::TByteVector data = test::SeededBytes(600);
    std::uint32_t expected = start;
    for (std::size_t size = 1; size < data.size(); ++size) {
        expected ^= std::to_integer<std::uint32_t>(data[size]);
        for (int bit = 0; bit < 8; ++bit) expected = (expected >> 1) ^ (expected % 2 * 0xEDB88320);
        ASSERT_EQ(CalculateCRC32(start, std::span(data).subspan(1, size)), expected) << size;
    }
}

}  // namespace
}  // namespace kes
