#pragma once

#include <algorithm>
#include <vector>

namespace platform {

/// Calls `notify` for each of `listeners`, any of which may meanwhile add or remove listeners, itself included.
template <class TListener, class TNotify>
void ForEachListener(const std::vector<TListener*>& listeners, TNotify notify) {
    const std::vector<TListener*> atStart = listeners;
    for (TListener* listener : atStart) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) notify(*listener);
    }
}

}  // namespace platform
