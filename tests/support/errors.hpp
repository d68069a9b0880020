#pragma once

#include <gtest/gtest.h>

#include "engine/foundation/exception.hpp"

namespace test {

/// Runs `action`, which should raise the engine error `code`.
template <class TAction>
testing::AssertionResult RaisesEngineError(int code, TAction action) {
    try {
        action();
    } catch (const kes::EKESException& error) {
        if (error.NativeError() == code) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "expected error " << code << ", got: " << error.what();
    }
    return testing::AssertionFailure() << "expected error " << code << ", but nothing was raised";
}

}  // namespace test

/// EXPECT_KES_ERROR(30128, value.Division(zero)) << "more about the case";
#define EXPECT_KES_ERROR(code, ...) EXPECT_TRUE(test::RaisesEngineError(code, [&] { __VA_ARGS__; }))
