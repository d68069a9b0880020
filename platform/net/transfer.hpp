#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

enum class TTransferStatus : std::uint8_t {
    Success,
    /// The file has arrived whole, though not at the first try.
    CompletedWithErrors,
    Failed,
    Stopped,
};

struct TTransferResult {
    TTransferStatus Status = TTransferStatus::Success;
    /// Why a transfer has failed.
    std::string Error;
};

struct TTransferProgress {
    std::int64_t BytesDone = 0;
    /// 0 while it is not known.
    std::int64_t ResourceSize = 0;
    double BytesPerSecond = 0;
    double ElapsedSeconds = 0;
    double RemainingSeconds = 0;
};

/// The three texts in which progress is shown.
struct TTransferProgressText {
    explicit TTransferProgressText(const TTransferProgress& progress);

    std::string Proceed;  ///< "1 024,00 of 2 048,00 Kb proceed"
    std::string Speed;    ///< "speed 512,00 Kb/sec"
    std::string Time;     ///< "elapsed 0,03 min, remains 0,03 min"
};

/// Has an action run later, on the thread that is to get the events: PostToUiThread, in a program with windows.
using TDispatcher = std::function<void(std::function<void()>)>;

/// What the code of a transfer sees of it, on the worker thread.
class TTransferMonitor {
public:
    TTransferMonitor(std::stop_token stop, std::function<void(const TTransferProgress&)> publish)
        : FStop(std::move(stop)), FPublish(std::move(publish)) {}

    /// Passes the figures on, but not more often than anyone can read them. Raises EAbort once the transfer is to stop.
    void Report(std::int64_t done, std::int64_t size);
    /// Passes the last figures on.
    void ReportEnd(std::int64_t size) { Publish(size, size); }
    /// Waits, or raises EAbort as soon as the transfer is to stop.
    void Pause(std::chrono::milliseconds duration);

private:
    using TTime = std::chrono::steady_clock::time_point;

    void Publish(std::int64_t done, std::int64_t size);

    std::stop_token FStop;
    std::function<void(const TTransferProgress&)> FPublish;
    TTime FStart = std::chrono::steady_clock::now();
    TTime FLastReport;
};

/// Moves one file at a time, on a worker thread. It is used from the dispatcher's thread, and raises its events there.
/// Destroying it stops the transfer, without any further event.
class TTransfer {
public:
    explicit TTransfer(TDispatcher dispatcher) : FDispatcher(std::move(dispatcher)) {}

    /// From the start until just before OnCompleted.
    bool IsBusy() const { return FWorker.joinable(); }

    /// Ends a running transfer, and raises OnCompleted with the status Stopped before it returns.
    void Stop();

    std::function<void(const TTransferProgress&)> OnProgress;
    /// Raised once for each start, last of all events, however the transfer has ended. It may start the next one.
    std::function<void(const TTransferResult&)> OnCompleted;

    /// A transfer fails when the server keeps silent for so long.
    std::chrono::seconds Timeout{30};

protected:
    /// Runs `work` on the worker thread, so it must own all that it uses. An exception from it is a failure.
    void Run(std::function<TTransferStatus(TTransferMonitor&)> work);

private:
    void Complete(const TTransferResult& result);

    TDispatcher FDispatcher;
    /// Lives as long as the present run. An event that finds it gone is stale, and is dropped.
    std::shared_ptr<bool> FRun;
    std::jthread FWorker;
};

}  // namespace platform
