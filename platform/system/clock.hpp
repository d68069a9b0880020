#pragma once

#include <chrono>

#include "platform/base/date_time.hpp"
#include "platform/base/scope.hpp"

namespace platform {

/// Where all waiting and all reading of the time goes, so that a test need not sit through a time-out.
class TClock {
public:
    virtual ~TClock() = default;

    /// The time since some fixed moment. It never goes back.
    virtual std::chrono::milliseconds TickCount() = 0;
    virtual void Sleep(std::chrono::milliseconds duration) = 0;
    /// The local date and time.
    virtual TDateTime Now() = 0;
};

/// The clock in use: the real one, unless a TScopedClock stands in.
TClock& Clock();

/// Puts another clock in place for the length of a scope.
class TScopedClock {
public:
    explicit TScopedClock(TClock& clock);

private:
    TScopedValue<TClock*> FInUse;
};

}  // namespace platform
