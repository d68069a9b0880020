#pragma once

#include <functional>

#include "platform/system/clock.hpp"

namespace test {

/// The system's clock while it lives. Its time passes only by sleeping, and sleeping takes no time.
class TFakeClock final : public platform::TClock {
public:
    std::chrono::milliseconds TickCount() override { return FElapsed; }
    void Sleep(std::chrono::milliseconds duration) override {
        FElapsed += duration;
        if (OnSleep) OnSleep();
    }
    platform::TDateTime Now() override { return Moment; }

    /// What Now gives: 2020-02-29 18:00.
    platform::TDateTime Moment{43890.75};
    /// Lets a test act while the code under test waits.
    std::function<void()> OnSleep;

private:
    std::chrono::milliseconds FElapsed{0};
    platform::TScopedClock FInUse{*this};
};

}  // namespace test
