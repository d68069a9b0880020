#include "engine/foundation/values/rounding.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kes {
namespace {

TEST(DecimalRounding, EachModeRoundsTheDecimalThatWasMeant) {
    const struct {
        double value;
        int digits;
        double byMode[9];
    } cases[] = {// HalfEven, HalfPos, HalfNeg, HalfDown, HalfUp, RndNeg, RndPos, RndDown, RndUp
                 {2.675, 2, {2.68, 2.68, 2.67, 2.67, 2.68, 2.67, 2.68, 2.67, 2.68}},
                 {2.5, 0, {2, 3, 2, 2, 3, 2, 3, 2, 3}},
                 {-2.5, 0, {-2, -2, -3, -2, -3, -3, -2, -2, -3}},
                 {-1.26, 1, {-1.3, -1.3, -1.3, -1.3, -1.3, -1.3, -1.2, -1.2, -1.3}},
                 {1234.5, -2, {1200, 1200, 1200, 1200, 1200, 1200, 1300, 1200, 1300}},
                 {1e15 + 0.5, 0, {1e15, 1e15 + 1, 1e15, 1e15, 1e15 + 1, 1e15, 1e15 + 1, 1e15, 1e15 + 1}}};
    for (const auto& c : cases) {
        for (int mode = 1; mode <= 9; ++mode) {
            EXPECT_EQ(static_cast<double>(RoundToDecimalPlaces(c.digits, TKESRoundingMode(mode), c.value)),
                      c.byMode[mode - 1])
                << c.value << " in mode " << mode;
        }
    }
}

TEST(DecimalRounding, LeavesAValueWithNothingToRoundAlone) {
    const struct {
        double value;
        int digits;
    } cases[] = {{0.3, 1},     {1.1, 1},  {0, 2},
                 {1e15, 0},    {1.5, 15}, {100, 16},
                 {1e30, 2},    {0, 5000}, {1.5, std::numeric_limits<int>::max()},
                 {INFINITY, 2}};
    for (const auto& c : cases) {
        for (int mode = 0; mode <= 9; ++mode) {
            EXPECT_EQ(static_cast<double>(RoundToDecimalPlaces(c.digits, TKESRoundingMode(mode), c.value)), c.value)
                << c.digits << " digits in mode " << mode;
        }
    }
    EXPECT_EQ(RoundToDecimalPlaces(0, TKESRoundingMode::None, 2.5), 2.5);
    EXPECT_EQ(RoundToDecimalPlaces(std::numeric_limits<int>::min(), TKESRoundingMode::HalfUp, 1e300), 0);
}

}  // namespace
}  // namespace kes
