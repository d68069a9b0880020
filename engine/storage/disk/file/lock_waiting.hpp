#pragma once

#include <chrono>

namespace kes {

/// How long to wait for a lock that somebody else holds.
struct TKESPatience {
    std::chrono::milliseconds Timeout;
    std::chrono::milliseconds LongestPause;
};

/// For the locks that are held only for moments: those of the header, the table list, the object id and the files of
/// lock bytes.
inline constexpr TKESPatience ShortLockPatience{std::chrono::seconds(90), std::chrono::milliseconds(20)};

/// The pauses between the attempts at a lock. They start short, since most locks are gone within a millisecond, and are
/// of random length, so that two waiters do not keep meeting.
class TKESLockWaiter {
public:
    explicit TKESLockWaiter(TKESPatience patience);

    /// False, without a pause, when the time is up.
    bool Pause();

private:
    std::chrono::milliseconds FDeadline;
    std::chrono::milliseconds FLongestPause;
    std::chrono::milliseconds FNextPause{1};
};

/// Calls `tryLock` until it answers true or the time is up, and at least once.
template <class TAttempt>
bool TryLockWithRetries(TKESPatience patience, TAttempt tryLock) {
    if (tryLock()) return true;
    for (TKESLockWaiter waiter(patience); waiter.Pause();) {
        if (tryLock()) return true;
    }
    return false;
}

}  // namespace kes
