#include "platform/net/transfer.hpp"

#include <cassert>
#include <condition_variable>
#include <mutex>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"

namespace platform {
namespace {

constexpr std::chrono::milliseconds ReportInterval{100};

/// Two decimals, and the thousands set apart by a no-break space.
std::string GroupedNumber(double value) {
    std::string text = FloatToFixedStr(value, 2);
    for (std::ptrdiff_t at = std::ssize(text) - 6; at > 0; at -= 3) text.insert(static_cast<std::size_t>(at), "\u00A0");
    return text;
}

std::string Kilobytes(double bytes) {
    return GroupedNumber(bytes / 1024);
}

std::string Minutes(double seconds) {
    return GroupedNumber(seconds / 60);
}

}  // namespace

TTransferProgressText::TTransferProgressText(const TTransferProgress& progress)
    : Proceed(Format("%s of %s Kb proceed", Kilobytes(static_cast<double>(progress.BytesDone)),
                     Kilobytes(static_cast<double>(progress.ResourceSize)))),
      Speed(Format("speed %s Kb/sec", Kilobytes(progress.BytesPerSecond))),
      Time(Format("elapsed %s min, remains %s min", Minutes(progress.ElapsedSeconds),
                  Minutes(progress.RemainingSeconds))) {}

void TTransferMonitor::Report(std::int64_t done, std::int64_t size) {
    if (FStop.stop_requested()) throw EAbort();
    if (std::chrono::steady_clock::now() - FLastReport >= ReportInterval) Publish(done, size);
}

void TTransferMonitor::Pause(std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    std::condition_variable_any().wait_for(lock, FStop, duration, [] { return false; });
    if (FStop.stop_requested()) throw EAbort();
}

void TTransferMonitor::Publish(std::int64_t done, std::int64_t size) {
    FLastReport = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(FLastReport - FStart).count();
    const double speed = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    const double remaining = speed > 0 && size > done ? static_cast<double>(size - done) / speed : 0;
    FPublish({done, size, speed, elapsed, remaining});
}

void TTransfer::Stop() {
    if (!IsBusy()) return;
    FWorker.request_stop();
    Complete({TTransferStatus::Stopped});
}

void TTransfer::Run(std::function<TTransferStatus(TTransferMonitor&)> work) {
    assert(!IsBusy());
    FRun = std::make_shared<bool>();
    const auto raise = [this, run = std::weak_ptr(FRun)](std::function<void()> event) {
        FDispatcher([run, event = std::move(event)] {
            if (!run.expired()) event();
        });
    };
    FWorker = std::jthread([this, raise, work = std::move(work)](std::stop_token stop) {
        TTransferMonitor monitor(std::move(stop), [&](const TTransferProgress& progress) {
            raise([this, progress] {
                if (OnProgress) OnProgress(progress);
            });
        });
        TTransferResult result;
        try {
            result.Status = work(monitor);
        } catch (const std::exception& error) {
            result = {TTransferStatus::Failed, error.what()};
        }
        raise([this, result] { Complete(result); });
    });
}

void TTransfer::Complete(const TTransferResult& result) {
    FWorker.join();
    FRun.reset();
    if (OnCompleted) OnCompleted(result);
}

}  // namespace platform
