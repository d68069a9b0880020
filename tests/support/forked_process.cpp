#include "tests/support/forked_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>
#include <utility>

namespace test {

TForkedProcess::TForkedProcess(const std::function<void(TForkedProcess&)>& body) {
    int ends[2];
    std::fflush(nullptr);
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || (FChild = fork()) < 0) {
        throw std::system_error(errno, std::generic_category(), "fork");
    }
    const bool isChild = FChild == 0;
    FLine = ends[isChild];
    close(ends[!isChild]);
    if (!isChild) return;

    try {
        body(*this);
    } catch (const std::exception& error) {
        ADD_FAILURE() << "In the child: " << error.what();
    }
    std::fflush(nullptr);
    // No destructors: the temporary folders are the parent's to remove.
    _exit(testing::Test::HasFailure() ? 1 : 0);
}

TForkedProcess::~TForkedProcess() {
    if (FChild > 0) {
        kill(FChild, SIGKILL);
        Finish();
    }
    close(FLine);
}

void TForkedProcess::Signal() const {
    send(FLine, "!", 1, MSG_NOSIGNAL);
}

bool TForkedProcess::Await() const {
    char signal = 0;
    return read(FLine, &signal, 1) == 1;
}

bool TForkedProcess::Yield() const {
    Signal();
    return Await();
}

int TForkedProcess::Finish() {
    int status = 0;
    waitpid(std::exchange(FChild, 0), &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

}  // namespace test
