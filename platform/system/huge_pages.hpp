#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "platform/base/bytes.hpp"

namespace platform {

/// Asks the system to back as much of `memory` as it can with huge pages. For tens of megabytes that are filled once,
/// the page faults otherwise cost more than the filling. It is only advice, and nothing for less than a huge page.
void PreferHugePages(TBytes memory);

/// Reserves room in an empty vector that is about to be filled, with that advice.
template <class T>
void ReserveToFill(std::vector<T>& items, std::size_t count) {
    items.reserve(count);
    PreferHugePages(std::as_bytes(std::span(items.data(), count)));
}

}  // namespace platform
