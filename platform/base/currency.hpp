#pragma once

#include <compare>
#include <cstdint>

namespace platform {

/// An amount with four decimal places.
struct TCurrency {
    static constexpr std::int64_t Scale = 10000;

    /// Rounds to four places, halves to even. Raises EInvalidOp when the amount does not fit.
    static TCurrency FromFloat(long double amount);
    double ToDouble() const { return static_cast<double>(static_cast<long double>(Scaled) / Scale); }

    auto operator<=>(const TCurrency&) const = default;

    /// The amount times Scale.
    std::int64_t Scaled = 0;
};

}  // namespace platform
