#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace test {

/// How long a test waits for what is sure to come: long enough for a busy machine under the sanitizers.
inline constexpr std::chrono::seconds Patience{60};

/// Asks again and again until `condition` holds; false if it does not within our patience.
[[nodiscard]] inline bool Eventually(const std::function<bool()>& condition) {
    for (const auto deadline = std::chrono::steady_clock::now() + Patience; !condition();) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

/// Ends the process, and with it the test, unless it has gone out of scope within our patience: a fault that makes the
/// code under test loop or wait without end fails it in time. A forked child needs one of its own.
class [[nodiscard]] TTimeBound {
public:
    TTimeBound() { alarm(Patience.count()); }
    TTimeBound(const TTimeBound&) = delete;
    TTimeBound& operator=(const TTimeBound&) = delete;
    ~TTimeBound() { alarm(0); }
};

}  // namespace test
