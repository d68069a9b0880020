// A killed process leaves the file as it is at that moment and nothing else, so a copy of the file taken before each
// change stands for a kill there. The contention test kills a real process.

#include <gmock/gmock.h>

#include <fstream>

#include "tests/faults/sweep.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

using test::TFileOperation;

class Kill : public TSweep {
protected:
    /// Runs `work`, and calls `snapshot` before each change to a file that this run visits.
    void AtEachChange(int stride, const std::function<void()>& work, const std::function<void()>& snapshot) {
        Files.BeforeOperation = [&](TFileOperation operation, const std::filesystem::path&) {
            const bool changes = operation != TFileOperation::Open && operation != TFileOperation::Read &&
                                 operation != TFileOperation::Measure;
            if (changes && Visits(stride)) snapshot();
        };
        work();
        Files.Heal();
    }
};

TEST_P(Kill, AtAnyWriteLeavesTheCommittedWorkOrAsksForRepair) {
    for (std::size_t stepNo = 0; stepNo < Workload().size(); ++stepNo) {
        PutFile(Stages[stepNo].File);
        std::vector<std::string> leftovers;
        AtEachChange(
            5, [&] { Workload()[stepNo].Run(*Database.Connect()); }, [&] { leftovers.push_back(ReadFile()); });
        for (std::size_t i = 0; i < leftovers.size() && !HasFailure(); ++i) {
            SCOPED_TRACE(testing::Message() << Workload()[stepNo].Name << ", point " << i);
            PutFile(leftovers[i]);
            EXPECT_NO_THROW(CheckInterrupted(stepNo));
        }
    }
}

TEST_P(Kill, InARebuildLeavesTheOldFileOrTheNew) {
    const TStage& stage = Stages.back();
    const std::filesystem::path newFile = std::filesystem::path(Database.Settings.DatabaseFileName) += ".tmp";
    std::vector<std::pair<std::string, std::string>> leftovers;
    AtEachChange(
        60, [&] { Component()->CompactDatabase(); },
        [&] { leftovers.emplace_back(ReadFile(), platform::FileExists(newFile) ? test::FileContent(newFile) : ""); });
    leftovers.emplace_back(ReadFile(), "");

    for (const auto& [file, halfMade] : leftovers) {
        PutFile(file);
        test::PutFile(newFile, halfMade);
        for (const bool again : {false, true}) {
            // What the killed rebuild has left lying about must not be in the way of the next.
            if (again) Component()->CompactDatabase();
            const auto session = Database.Connect();
            ASSERT_FALSE(session->RepairNeeded());
            ASSERT_EQ(ReadContent(*session), stage.Content);
        }
    }
}

TEST(KillInACommit, StopsTheCommitsOfThoseWhoHaveTheFileOpenAndLetsThemRead) {
    const TKESEngine engine;
    const TTestDatabase database(TTestStorage::SharedEncryptedFile, 512);
    const auto session = database.Connect("other");
    Workload().front().Run(*session);
    const auto cursor = OpenCursor(*session, "draft");
    InsertRow(*cursor, 1);
    const TContent before = ReadContent(*session);
    {
        // The mark that a writer leaves who dies inside a commit.
        std::fstream file(database.Settings.DatabaseFileName, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(42);
        file.put(1);
    }
    const std::string file = test::FileContent(database.Settings.DatabaseFileName);
    try {
        InsertRow(*cursor, 2);
        ADD_FAILURE() << "the row was posted";
    } catch (const platform::EException& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("needs repair"));
        EXPECT_THAT(error.what(), testing::HasSubstr("20302"));
    }
    EXPECT_TRUE(test::FileContent(database.Settings.DatabaseFileName) == file);
    EXPECT_EQ(ReadContent(*session), before);
}

INSTANTIATE_TEST_SUITE_P(, Kill, BothKindsOfFile, NameOfStorage);

}  // namespace
}  // namespace kes
