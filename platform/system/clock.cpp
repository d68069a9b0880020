#include "platform/system/clock.hpp"

#include <algorithm>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class TSystemClock final : public TClock {
public:
    std::chrono::milliseconds TickCount() override {
        return std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }

    void Sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }

    TDateTime Now() override {
        std::timespec now{};
        std::timespec_get(&now, TIME_UTC);
        std::tm local{};
        localtime_r(&now.tv_sec, &local);
        const int second = std::min(local.tm_sec, 59);  // a leap second is 60
        return CombineDateAndTime(
            EncodeDate({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}),
            EncodeTime({local.tm_hour, local.tm_min, second, static_cast<int>(now.tv_nsec / 1'000'000)}));
    }
};

constinit TSystemClock SystemClock;
constinit TClock* ClockInUse = &SystemClock;

}  // namespace

TClock& Clock() {
    return *ClockInUse;
}

TScopedClock::TScopedClock(TClock& clock) : FInUse(ClockInUse, &clock) {}

}  // namespace platform
