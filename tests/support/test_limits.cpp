#include "tests/support/test_limits.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace test {
namespace {

[[noreturn]] void EndOverdueTest(int) {
    constexpr char message[] = "The test has run beyond its time limit\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(124);
}

/// Gives each test the whole time of its own.
class TTimeLimit : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { alarm(MaxTestSeconds); }
    void OnTestEnd(const testing::TestInfo&) override { alarm(0); }
};

}  // namespace

void LimitFileSize() {
    // A write beyond the limit then fails with EFBIG, which the code under test reports, where the signal would end
    // the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, MaxTestFileSize);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::perror("setrlimit");
}

void LimitTests() {
    LimitFileSize();
    std::signal(SIGALRM, EndOverdueTest);
    testing::UnitTest::GetInstance()->listeners().Append(new TTimeLimit);
}

}  // namespace test
