#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.hpp"
#include "platform/system/temporary_folder.hpp"
#include "tests/fuzz/targets/fuzz_target.hpp"
#include "tests/support/files.hpp"

namespace test {
namespace {

using FuzzTarget = testing::TestWithParam<TNamedFuzzTarget>;

TEST_P(FuzzTarget, TakesItsSeedsAndSurvivesChangesOfThem) {
    const auto target = GetParam().Make();
    const std::vector<std::string> seeds = target->Seeds();
    // Seeds that are refused at the door would leave the fuzzer nothing to find. Random SQL is often wrong, though.
    const std::size_t taken = std::ranges::count(seeds, 0, [&](const std::string& seed) { return target->Run(seed); });
    EXPECT_GE(taken, GetParam().Make == MakeSqlTarget ? seeds.size() / 5 : seeds.size());

    TMutator mutator(1, [&](std::string bytes, std::size_t /*maxSize*/) {
        bytes[mutator.Below(bytes.size())] = static_cast<char>(mutator.Below(256));
        return bytes;
    });
    for (int i = 0; i < 100; ++i) target->Run(target->Mutate(mutator.OneOf(seeds), mutator));
}

INSTANTIATE_TEST_SUITE_P(, FuzzTarget, testing::ValuesIn(FuzzTargets),
                         [](const auto& test) { return test.param.Name; });

TEST(SqlFuzzTarget, ChangesNoFileOutsideItsFolder) {
    const platform::TTemporaryFolder folder;
    const std::filesystem::path outside = folder / "outside";
    {
        const kes::TKESEngine engine;
        kes::TKESDatabase("db", outside).CreateDatabase();
    }
    const std::string content = FileContent(outside);

    const auto target = MakeSqlTarget();
    const auto copyInto = [&](const std::string& file) {
        return target->Run("SELECT * INTO \"" + file + "\".n FROM u");
    };
    EXPECT_EQ(copyInto("other"), 0);
    EXPECT_NE(copyInto(outside), 0);
    EXPECT_NE(copyInto(std::filesystem::relative(outside)), 0);
    EXPECT_EQ(FileContent(outside), content);
}

}  // namespace
}  // namespace test
