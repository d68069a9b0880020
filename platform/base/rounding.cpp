#include "platform/base/rounding.hpp"

#include <cmath>

#include "platform/base/exception.hpp"

namespace platform {

std::int64_t Trunc(long double value) {
    constexpr long double Limit = 0x1p63L;
    // Written so that a NaN fails the test.
    if (!(value >= -Limit && value < Limit)) throw EInvalidOp();
    return static_cast<std::int64_t>(value);
}

std::int64_t Round(long double value) {
    return Trunc(std::rint(value));
}

}  // namespace platform
