#pragma once

#include <algorithm>
#include <vector>

namespace platform {

/// Calls `notify` for each of `listeners`, any of which may meanwhile add or remove listeners, itself included.
template <class TListener, class TNotify>
void ForEachListener(const std::vector<TListener*>& listeners, TNotify notify) {
    for (TListener* listener : std::vector<TListener*>(listeners)) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) notify(*listener);
    }
}

}  // namespace platform
