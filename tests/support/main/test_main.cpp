// The main of every test program.

#include <gtest/gtest.h>

#include "tests/support/test_limits.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    test::LimitTests();
    return RUN_ALL_TESTS();
}
