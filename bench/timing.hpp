#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

namespace kes::bench {

/// Processor time leaves out the other programs of a busy machine, and any waiting too.
enum class TTimeKind : std::uint8_t { Elapsed, Processor };

/// The times that several runs of one piece of work took.
class TTimings {
public:
    template <class TWork>
    void Measure(TTimeKind kind, TWork work) {
        const double start = Now(kind);
        work();
        FMilliseconds.push_back(Now(kind) - start);
    }

    /// In milliseconds, of at least one run.
    double Median() {
        std::ranges::sort(FMilliseconds);
        return FMilliseconds[FMilliseconds.size() / 2];
    }

private:
    static double Now(TTimeKind kind) {
        if (kind == TTimeKind::Processor) return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    std::vector<double> FMilliseconds;
};

}  // namespace kes::bench
