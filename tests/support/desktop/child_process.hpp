#pragma once

#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

/// A process that a test has started. It is ended with the object, and with the test's process should that crash.
class TChildProcess {
public:
    /// Its standard output comes to us.
    explicit TChildProcess(std::vector<std::string> command, const std::filesystem::path& folder = ".");
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;
    ~TChildProcess();

    /// Waits for the next line of its output; empty when it has ended.
    std::string ReadLine();
    /// Waits for the end of its output.
    std::string ReadAll();
    /// Waits for its end, and returns whether it has succeeded.
    bool Wait();

private:
    pid_t FId = 0;
    std::FILE* FOutput = nullptr;
};

/// Runs a command in `folder` and returns its output. Raises when it fails.
std::string RunCommand(const std::vector<std::string>& command, const std::filesystem::path& folder = ".");

/// Debian's Python, which is the one that has the packages of packages.txt.
inline constexpr const char* Python = "/usr/bin/python3";

}  // namespace test
