#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/base/bytes.hpp"

namespace platform {

/// Asks the system to back as much of `memory` as it can with huge pages. For tens of megabytes that are filled once,
/// the page faults otherwise cost more than the filling. It is only advice, and nothing for less than a huge page.
void PreferHugePages(TBytes memory);

/// Default-initialises what a vector makes without a value, so that `resize` leaves new trivial elements unwritten.
template <class T>
class TFillAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = TFillAllocator<U>;
    };

    TFillAllocator() = default;
    template <class U>
    TFillAllocator(const TFillAllocator<U>& /*other*/) noexcept {}

    template <class U>
    void construct(U* place) {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... TArgs>
    void construct(U* place, TArgs&&... arguments) {
        std::construct_at(place, std::forward<TArgs>(arguments)...);
    }
};

/// For room that is written at once after `resize`: the bytes of a buffer, places that a sort fills in any order.
template <class T>
using TVectorToFill = std::vector<T, TFillAllocator<T>>;

/// Reserves room in an empty vector that is about to be filled, with that advice.
template <class T, class TAllocator>
void ReserveToFill(std::vector<T, TAllocator>& items, std::size_t count) {
    items.reserve(count);
    PreferHugePages(std::as_bytes(std::span(items.data(), count)));
}

}  // namespace platform
