#include "platform/net/transfer.hpp"

#include <cassert>
#include <condition_variable>
#include <mutex>

#include "platform/base/exception.hpp"
#include "platform/base/format.hpp"

namespace platform {
namespace {

constexpr std::chrono::milliseconds ReportInterval{100};
constexpr double Kilobyte = 1024;
constexpr double Minute = 60;

}  // namespace

TTransferProgressText::TTransferProgressText(const TTransferProgress& progress)
    : Proceed(Format("%.2n of %.2n Kb proceed", static_cast<double>(progress.BytesDone) / Kilobyte,
                     static_cast<double>(progress.ResourceSize) / Kilobyte)),
      Speed(Format("speed %.2n Kb/sec", progress.BytesPerSecond / Kilobyte)),
      Time(Format("elapsed %.2n min, remains %.2n min", progress.ElapsedSeconds / Minute,
                  progress.RemainingSeconds / Minute)) {}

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
