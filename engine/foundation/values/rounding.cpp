#include "engine/foundation/values/rounding.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kes {
namespace {

constexpr double StandardTolerance = 5.481726184209375E-16;

/// Infinite when it is too large.
long double PowerOfTen(std::int64_t exponent) {
    exponent = std::min<std::int64_t>(exponent, std::numeric_limits<long double>::max_exponent10 + 1);
    long double power = 1;
    for (; exponent > 0; --exponent) power *= 10;
    return power;
}

/// The whole number for a value that may be off by up to `error`, which is above 0 and below one half.
long double RoundWithin(long double value, long double error, TKESRoundingMode mode) {
    using enum TKESRoundingMode;
    switch (mode) {
        case HalfEven: {
            const long double lower = std::rint(value - error);
            return std::fmod(lower, 2) == 0 ? lower : std::rint(value + error);
        }
        case HalfPos: return std::rint(value + error);
        case HalfNeg: return std::rint(value - error);
        case RndNeg: return std::rint(value + error - 0.5L);
        default: return std::rint(value - error + 0.5L);
    }
}

long double RoundExactly(long double value, TKESRoundingMode mode) {
    using enum TKESRoundingMode;
    const long double below = std::floor(value);
    switch (mode) {
        case HalfEven: return std::rint(value);
        case HalfPos: return value - below >= 0.5L ? below + 1 : below;
        case HalfNeg: return value - below > 0.5L ? below + 1 : below;
        case RndNeg: return below;
        default: return std::ceil(value);
    }
}

/// For a value of known sign, toward zero and away from it are toward negative and toward positive.
TKESRoundingMode DirectedMode(TKESRoundingMode mode, bool negative) {
    using enum TKESRoundingMode;
    switch (mode) {
        case HalfDown: return negative ? HalfPos : HalfNeg;
        case HalfUp: return negative ? HalfNeg : HalfPos;
        case RndDown: return negative ? RndPos : RndNeg;
        case RndUp: return negative ? RndNeg : RndPos;
        default: return mode;
    }
}

}  // namespace

long double RoundToDecimalPlacesEx(std::int32_t digits, TKESRoundingMode mode, double maxRelErr, long double value) {
    if (!std::isfinite(value) || mode == TKESRoundingMode::None) return value;
    const long double power = PowerOfTen(std::abs(std::int64_t{digits}));
    const auto scale = [&](long double x) { return digits >= 0 ? x * power : x / power; };
    const long double scaled = scale(value);
    if (!(std::abs(scaled) < 0x1p63L)) return value;

    // A tolerance of half a unit or more would move values that lie exactly on a whole number.
    const long double error = scale(std::abs(value * maxRelErr));
    mode = DirectedMode(mode, value < 0);
    const long double whole = error > 0 && error < 0.5L ? RoundWithin(scaled, error, mode) : RoundExactly(scaled, mode);
    if (whole == 0) return 0;
    return digits >= 0 ? whole / power : whole * power;
}

long double RoundToDecimalPlaces(std::int32_t digits, TKESRoundingMode mode, long double value) {
    return RoundToDecimalPlacesEx(digits, mode, StandardTolerance, value);
}

}  // namespace kes
