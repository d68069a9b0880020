#include "tests/support/test_limits.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/temporary_folder.hpp"
#include "tests/support/forked_process.hpp"

namespace test {
namespace {

// A fault that makes a test write without end meets the file-size limit, in the test and in the children it forks.
TEST(TestLimits, EndlessWriteFailsAtTheFileSizeLimit) {
    const platform::TTemporaryFolder folder("limits");
    const std::string fileName = folder / "endless";
    TForkedProcess child([&](TForkedProcess&) {
        const int file = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        // Where the limit lies, so that the endless write need not fill it; the file stays sparse.
        ASSERT_EQ(ftruncate(file, MaxTestFileSize - 4096), 0);
        ASSERT_EQ(lseek(file, 0, SEEK_END), MaxTestFileSize - 4096);
        const char block[1024] = {};
        std::int64_t written = 0;
        while (true) {
            const ssize_t count = write(file, block, sizeof block);
            if (count <= 0) {
                EXPECT_EQ(errno, EFBIG);
                break;
            }
            written += count;
        }
        EXPECT_EQ(written, 4096);
        close(file);
    });
    EXPECT_EQ(child.Finish(), 0);
}

TEST(TestLimits, EachTestHasATimeLimit) {
    const unsigned remaining = alarm(MaxTestSeconds);
    EXPECT_GT(remaining, MaxTestSeconds - 60);
    EXPECT_LE(remaining, MaxTestSeconds);
}

}  // namespace
}  // namespace test
