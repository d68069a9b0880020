#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

namespace kes {

class TKESTable;

/// Takes the percentage that is done, and returns whether to go on.
using TKESProgressReport = std::function<bool(int percentDone)>;

/// An operation that takes long enough to report its progress: to the program's events where they are assigned, and
/// otherwise through the wait dialog of the user interface.
struct TKESLongOperation {
    /// Runs `work` between Before and After. After comes also when the work fails.
    void Run(const std::function<void(const TKESProgressReport&)>& work) const;

    /// When assigned, there is no dialog.
    std::function<void()> Before;
    TKESProgressReport OnProgress;
    std::function<void()> After;

    std::string WaitText;
    /// No dialog either.
    bool Silent = false;
    bool ShowAtOnce = false;
};

/// `event` with its sender filled in; unassigned when the event is.
template <class TResult, class TSender, class... TArguments>
std::function<TResult(TArguments...)> SentBy(std::type_identity_t<TSender>& sender,
                                             const std::function<TResult(TSender&, TArguments...)>& event) {
    if (!event) return {};
    return [&sender, event](TArguments... arguments) { return event(sender, arguments...); };
}

/// Whether the operations of a table, whose database is attached, keep from showing a dialog.
bool IsSilent(const TKESTable& table);

/// The point between `min` and `max` that `done` of `total` records have reached; a half rounds to even.
int PercentDone(std::int64_t done, std::int64_t total, int min = 0, int max = 100);

}  // namespace kes
