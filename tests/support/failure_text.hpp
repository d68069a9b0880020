#pragma once

#include <exception>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace test {

/// Runs `action`, which should raise an error whose message contains `words`.
template <class TAction>
testing::AssertionResult RaisesWith(std::string_view words, TAction action) {
    try {
        action();
    } catch (const std::exception& error) {
        if (std::string_view(error.what()).find(words) != std::string_view::npos) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected \"" << words << "\", got: " << error.what();
    }
    return testing::AssertionFailure() << "expected \"" << words << "\", but nothing was raised";
}

}  // namespace test

/// EXPECT_RAISES_WITH("is damaged", ExtractArchive(...)) << "more about the case";
#define EXPECT_RAISES_WITH(words, ...) EXPECT_TRUE(test::RaisesWith(words, [&] { __VA_ARGS__; }))
