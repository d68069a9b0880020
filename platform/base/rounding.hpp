#pragma once

#include <cstdint>

namespace platform {

/// Cuts the fraction off. Raises EInvalidOp for NaN and for a value beyond 64 bits.
std::int64_t Trunc(long double value);

/// The nearest integer, halves to even. Raises as Trunc does.
std::int64_t Round(long double value);

}  // namespace platform
