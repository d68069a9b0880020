#include "platform/system/random.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace platform {
namespace {

TEST(Random, GuidsAreVersionFourAndDiffer) {
    const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
    const std::string guid = NewGuidText();
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    EXPECT_NE(NewGuidText(), guid);
}

}  // namespace
}  // namespace platform
