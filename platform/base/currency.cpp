#include "platform/base/currency.hpp"

#include "platform/base/rounding.hpp"

namespace platform {

TCurrency TCurrency::FromFloat(long double amount) {
    return {Round(amount * Scale)};
}

}  // namespace platform
