#pragma once

#include <cstdint>

namespace test {

/// Every test program runs under these bounds, so that a fault which writes or loops without end fails in its time and
/// leaves the disk as it was. A write beyond the size fails with EFBIG, and a test that runs longer ends the program.
constexpr std::int64_t MaxTestFileSize = std::int64_t{1} << 30;
constexpr unsigned MaxTestSeconds = 600;

/// Sets the file size for the process and the children it forks.
void LimitFileSize();
/// Sets both for a GoogleTest program: the file size at once, the time anew at the start of each test.
void LimitTests();

}  // namespace test
