#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/archive/seven_zip_library.hpp"
#include "platform/base/stream.hpp"

namespace platform::seven_zip {

/// One piece of work of the library, and what its callbacks share. They arrive on the library's own threads, where
/// neither an exception nor a progress report may go; the job brings both back to the caller's thread.
class TJob {
public:
    explicit TJob(const TArchiveOptions& options) : LOptions(options) {}

    const std::string& Password() const { return LOptions.Password; }

    /// Runs `call` on another thread and reports the progress meanwhile. Raises what a callback or the progress handler
    /// has raised; otherwise returns the library's result.
    TResult Run(const std::function<TResult()>& call);

    /// Runs the body of a callback. After a failure, of this one or an earlier one, it tells the library to stop.
    TResult Guard(const std::function<void()>& body);

    TResult SetTotal(std::uint64_t total);
    TResult SetCompleted(const std::uint64_t* done);

private:
    std::exception_ptr Failure();

    const TArchiveOptions& LOptions;
    std::atomic<std::int64_t> FTotal = 0;
    std::atomic<std::int64_t> FDone = 0;
    std::mutex FFailureLock;
    std::exception_ptr FFailure;
};

/// One of our streams, as the library reads and writes them.
class TJobStream final : public TCallback<IInStream, IOutStream> {
public:
    explicit TJobStream(TJob& job, std::unique_ptr<TStream> stream = nullptr) : LJob(job), FStream(std::move(stream)) {}

    /// Closes the stream that it stood for until now. A write beyond `limit` bytes raises EArchiveError.
    void Reset(std::unique_ptr<TStream> stream = nullptr,
               std::int64_t limit = std::numeric_limits<std::int64_t>::max()) {
        FStream = std::move(stream);
        FLimit = limit;
        FWritten = 0;
    }

    TResult Read(void* data, std::uint32_t size, std::uint32_t* done) override;
    TResult Write(const void* data, std::uint32_t size, std::uint32_t* done) override;
    TResult Seek(std::int64_t offset, std::uint32_t origin, std::uint64_t* position) override;
    TResult SetSize(std::uint64_t size) override;

private:
    TJob& LJob;
    std::unique_ptr<TStream> FStream;
    std::int64_t FLimit = std::numeric_limits<std::int64_t>::max();
    std::int64_t FWritten = 0;
};

}  // namespace platform::seven_zip
