#include "engine/foundation/bits_array.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/support/bytes.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

void ExpectSame(const TKESBitsArray& bits, const std::vector<bool>& model) {
    std::optional<std::int64_t> firstClear;
    std::vector<std::int64_t> set;
    for (std::int64_t bitNo = 0; bitNo < std::ssize(model); ++bitNo) {
        ASSERT_EQ(bits.FindPrior(bitNo), set.empty() ? std::nullopt : std::optional(set.back()));
        if (model[bitNo]) set.push_back(bitNo);
        if (!model[bitNo] && !firstClear) firstClear = bitNo;
        ASSERT_EQ(bits.GetBit(bitNo), model[bitNo]);
        ASSERT_EQ(bits.GetBitPositionByBitNo(bitNo), std::ssize(set) - 1);
    }
    ASSERT_EQ(bits.NonZeroBitCount(), std::ssize(set));
    ASSERT_EQ(bits.FindBit(false), firstClear);
    std::optional<std::int64_t> next = bits.FindNext(-1);
    ASSERT_EQ(bits.FindBit(true), next);
    for (std::size_t position = 0; position < set.size(); ++position, next = bits.FindNext(*next)) {
        ASSERT_EQ(next, set[position]);
        ASSERT_EQ(bits.GetBitNoByBitPosition(position), set[position]);
    }
    ASSERT_FALSE(next);
}

TEST(BitsArray, CountsAndFindsAsAPlainVectorDoes) {
    std::mt19937 random(7);
    TKESBitsArray bits;
    std::vector<bool> model;
    for (int round = 0; round < 150 && !HasFailure(); ++round) {
        model.resize(round % 5 == 0 ? random() % 8 * 64 : random() % 900);
        bits.SetSize(std::ssize(model));
        if (round % 7 == 0) {
            bits.SetAllBits();
            std::fill(model.begin(), model.end(), true);
        }
        // Long runs of one value make the searches leave their word.
        for (int run = 0; run < 3 && !model.empty(); ++run) {
            const bool value = random() % 2 == 0;
            for (std::size_t bitNo = random() % model.size(), left = random() % 300; left > 0 && bitNo < model.size();
                 --left, ++bitNo) {
                bits.SetBit(bitNo, model[bitNo] = value);
            }
        }
        ExpectSame(bits, model);
    }
}

TEST(BitsArray, RefusesNumbersOutsideIt) {
    TKESBitsArray bits;
    bits.SetSize(10);
    bits.SetBit(3, true);
    for (const int bitNo : {-1, 10}) {
        EXPECT_KES_ERROR(10394, bits.GetBit(bitNo));
        EXPECT_KES_ERROR(10395, bits.SetBit(bitNo, true));
        EXPECT_KES_ERROR(10429, bits.GetBitPositionByBitNo(bitNo));
    }
    EXPECT_KES_ERROR(10428, bits.GetBitNoByBitPosition(1));
}

TEST(BitsArray, StreamFormTrustsOnlyTheBits) {
    const auto load = [](TKESBitsArray& bits, const char* hex) {
        platform::TMemoryStream stream(test::FromHex(hex));
        bits.LoadFromStream(stream);
    };
    TKESBitsArray bits;
    load(bits, "0a000000 63000000 05fe");
    EXPECT_KES_ERROR(10401, load(bits, "ffffffff 00000000"));
    EXPECT_KES_ERROR(10402, load(bits, "ffffff7f 00000000 00"));

    platform::TMemoryStream saved;
    bits.SaveToStream(saved);
    EXPECT_EQ(test::ToHex(saved.Bytes()), "0a000000030000000502");
}

}  // namespace
}  // namespace kes
