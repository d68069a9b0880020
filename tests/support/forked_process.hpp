#pragma once

#include <sys/types.h>

#include <functional>

namespace test {

/// A copy of the test process that runs one function and ends. It inherits the open files and with them their locks, so
/// fork before opening a database.
class TForkedProcess {
public:
    /// `body` gets this object as its line to the parent. Expectations that fail in it are reported through Finish.
    explicit TForkedProcess(const std::function<void(TForkedProcess& parent)>& body);
    TForkedProcess(const TForkedProcess&) = delete;
    TForkedProcess& operator=(const TForkedProcess&) = delete;
    /// Kills a child that is still running.
    ~TForkedProcess();

    /// Lets the other side go on.
    void Signal() const;
    /// Waits for a Signal of the other side. False when that has ended instead.
    bool Await() const;
    /// Signal, then Await: it is the other side's turn.
    bool Yield() const;

    /// Waits for the end of the child. Answers 0 when all went well, and 128 + n when it died of signal n.
    int Finish();

private:
    pid_t FChild = 0;
    int FLine = -1;
};

}  // namespace test
