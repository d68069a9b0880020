#include "platform/archive/seven_zip_job.hpp"

#include <chrono>
#include <future>

#include "platform/base/format.hpp"

namespace platform::seven_zip {
namespace {

constexpr std::chrono::milliseconds ProgressInterval{25};

}  // namespace

TResult TJob::Run(const std::function<TResult()>& call) {
    std::future<TResult> result = std::async(std::launch::async, call);
    for (bool finished = false; !finished;) {
        finished = result.wait_for(ProgressInterval) == std::future_status::ready;
        if (LOptions.OnProgress) Guard([this] { LOptions.OnProgress(FDone, FTotal); });
    }
    if (const std::exception_ptr failure = Failure()) std::rethrow_exception(failure);
    return result.get();
}

TResult TJob::Guard(const std::function<void()>& body) {
    if (Failure()) return ResultAbort;
    try {
        body();
        return ResultOk;
    } catch (const std::exception&) {
        const std::scoped_lock lock(FFailureLock);
        if (!FFailure) FFailure = std::current_exception();
        return ResultAbort;
    }
}

TResult TJob::SetTotal(std::uint64_t total) {
    return Guard([&] { FTotal = static_cast<std::int64_t>(total); });
}

TResult TJob::SetCompleted(const std::uint64_t* done) {
    return Guard([&] {
        if (done) FDone = static_cast<std::int64_t>(*done);
    });
}

std::exception_ptr TJob::Failure() {
    const std::scoped_lock lock(FFailureLock);
    return FFailure;
}

TResult TJobStream::Read(void* data, std::uint32_t size, std::uint32_t* done) {
    std::size_t count = 0;
    const TResult result = LJob.Guard([&] { count = FStream->Read({static_cast<std::byte*>(data), size}); });
    if (done) *done = static_cast<std::uint32_t>(count);
    return result;
}

TResult TJobStream::Write(const void* data, std::uint32_t size, std::uint32_t* done) {
    const TResult result = LJob.Guard([&] {
        if (size > FLimit - FWritten) {
            throw EArchiveError(Format("An entry has more than %d bytes", FLimit), TArchiveFault::TooLarge);
        }
        FStream->WriteBuffer({static_cast<const std::byte*>(data), size});
        FWritten += size;
    });
    if (done) *done = result == ResultOk ? size : 0;
    return result;
}

TResult TJobStream::Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* position) {
    return LJob.Guard([&] {
        // The library numbers the origins as we do.
        const std::int64_t reached = FStream->Seek(offset, static_cast<TSeekOrigin>(origin));
        if (position) *position = static_cast<std::uint64_t>(reached);
    });
}

TResult TJobStream::SetSize(std::uint64_t size) {
    return LJob.Guard([&] { FStream->SetSize(static_cast<std::int64_t>(size)); });
}

}  // namespace platform::seven_zip
