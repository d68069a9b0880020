#include "engine/storage/disk/file/lock_waiting.hpp"

#include <algorithm>

#include "platform/system/clock.hpp"
#include "platform/system/random.hpp"

namespace kes {

using std::chrono::milliseconds;

TKESLockWaiter::TKESLockWaiter(TKESPatience patience)
    : FDeadline(platform::Clock().TickCount() + patience.Timeout),
      FLongestPause(std::max(patience.LongestPause, milliseconds(1))) {}

bool TKESLockWaiter::Pause() {
    const milliseconds left = FDeadline - platform::Clock().TickCount();
    if (left <= milliseconds(0)) return false;
    platform::Clock().Sleep(std::min(left, FNextPause - milliseconds(platform::Random(FNextPause.count() / 2 + 1))));
    FNextPause = std::min(2 * FNextPause, FLongestPause);
    return true;
}

}  // namespace kes
