#include "platform/dataset/definitions.hpp"

#include <gtest/gtest.h>

#include "platform/dataset/database_error.hpp"
#include "platform/dataset/field_names.hpp"

namespace platform {
namespace {

TEST(FieldNames, AreSeparatedBySemicolonsOrCommas) {
    EXPECT_EQ(SplitFieldNameList("A, B c;;D;"), (std::vector<std::string>{"A", "B c", "", "D"}));
    EXPECT_TRUE(SplitFieldNameList("").empty());
}

TEST(IndexDefs, PreferTheExactFieldsToAnIndexThatBeginsWithThem) {
    const TIndexDefs indexes{{"long", "Název;Inc"}, {"longer", "Název;Inc;X"}, {"inc", "Inc;X"}, {"exact", "INC"}};
    EXPECT_EQ(indexes.FindIndexForFields("NÁZEV").Name, "long");
    EXPECT_EQ(indexes.FindIndexForFields("inc").Name, "exact");
    EXPECT_THROW(indexes.FindIndexForFields("Náz"), EDatabaseError);
    EXPECT_THROW(indexes.FindIndexForFields("X"), EDatabaseError);
}

}  // namespace
}  // namespace platform
