#pragma once

#include <unistd.h>

#include <chrono>
#include <csignal>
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

/// Ends the test program with a failure where the test takes longer than our patience, for a test that a fault could
/// make loop without end.
class TTimeLimit {
public:
    TTimeLimit() {
        std::signal(SIGALRM, [](int /*signal*/) {
            constexpr char Message[] = "The test took longer than our patience.\n";
            static_cast<void>(write(STDERR_FILENO, Message, sizeof Message - 1));
            _exit(1);
        });
        alarm(static_cast<unsigned>(Patience.count()));
    }
    ~TTimeLimit() { alarm(0); }
    TTimeLimit(const TTimeLimit&) = delete;
    TTimeLimit& operator=(const TTimeLimit&) = delete;
};

}  // namespace test
