#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace test {

/// The programs of the suite, started by the test or by each other. One that outlives its starter becomes a child of
/// this process, so the test learns how each has ended, a sanitizer's verdict included. What still runs at the end is
/// killed.
class TRunningPrograms {
public:
    TRunningPrograms();
    TRunningPrograms(const TRunningPrograms&) = delete;
    TRunningPrograms& operator=(const TRunningPrograms&) = delete;
    ~TRunningPrograms();

    void Start(const std::filesystem::path& executable);
    /// Waits for a program of that name to end, and tells whether it has ended well.
    testing::AssertionResult Ends(const std::string& name);
    bool AnyIsLeft() const;
};

}  // namespace test
