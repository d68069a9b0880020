#pragma once

#include <cstdint>

namespace kes {

/// The Half modes round to the nearest neighbour and differ only on a tie; the Rnd modes are directed.
enum class TKESRoundingMode : std::uint8_t {
    None,
    HalfEven,
    HalfPos,
    HalfNeg,
    HalfDown,  ///< ties toward zero
    HalfUp,    ///< ties away from zero
    RndNeg,
    RndPos,
    RndDown,  ///< toward zero
    RndUp,    ///< away from zero
};

/// Rounds to `digits` decimal places; a negative count rounds to tens, hundreds and so on. A value within the relative
/// error maxRelErr of a decimal breakpoint counts as lying on it, so 2.675, which a double holds a little too low,
/// is a tie. NaN, infinity and a value that has no digits left at that place come back unchanged.
long double RoundToDecimalPlacesEx(std::int32_t digits, TKESRoundingMode mode, double maxRelErr, long double value);

/// RoundToDecimalPlacesEx with the tolerance that suits a value which has been a double.
long double RoundToDecimalPlaces(std::int32_t digits, TKESRoundingMode mode, long double value);

}  // namespace kes
