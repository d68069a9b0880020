#include "engine/foundation/exception.hpp"

#include <gtest/gtest.h>

namespace kes {
namespace {

TEST(EngineException, RepeatsItsCodeAtTheEndOfTheMessage) {
    EXPECT_EQ(EKESException(30001, "Invalid pointer").NativeError(), 30001);
    const struct {
        EKESException error;
        const char* message;
    } cases[] = {
        {{30001, "100% wrong"}, "100% wrong - Native error: 30001"},
        {{2011, "Plain"}, "Plain - Native error: 02011"},
        {{2011, "Found '%s' at %d", "x", 7}, "Found 'x' at 7 - Native error:  2011"},
        {{123456, "Plain"}, "Plain - Native error: 123456"},
        {{30004, "Limit = %d", "text"}, "Limit = %d Arguments are invalid! - Native error: 30004"},
        {{30004, "%d of %d", 1}, "%d of %d Arguments are invalid! - Native error: 30004"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.Message(), c.message);
}

}  // namespace
}  // namespace kes
