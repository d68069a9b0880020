#include "tests/faults/sweep.hpp"

#include <cstdio>
#include <cstdlib>

#include "tests/support/files.hpp"
#include "tests/support/storage_checker.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {

bool IsFullSweep() {
    const char* setting = std::getenv("KES_FULL_SWEEPS");
    return setting && *setting;
}

int CheckStorage(TKESLocalSession& session) {
    for (const std::string& name : session.GetTablesList()) test::CheckIndexes(*OpenCursor(session, name));
    return test::CheckPageOwnership(session);
}

TSweep::TSweep() {
    const auto session = Database.Connect();
    Stages.push_back({ReadFile(), {}});
    for (const TStep& step : Workload()) {
        step.Run(*session);
        Stages.push_back({ReadFile(), ReadContent(*session)});
    }
    EXPECT_EQ(CheckStorage(*session), 0);
    EXPECT_EQ(Stages.back().Content.at("games").size(), 20U + 2);
}

TSweep::~TSweep() {
    EXPECT_GT(FVisitedCount, 0);
    std::printf("%d points\n", FVisitedCount);
}

bool TSweep::Visits(int stride) {
    const bool visits = !HasFailure() && (IsFullSweep() || FSampler() % stride == 0);
    FVisitedCount += visits;
    return visits;
}

std::string TSweep::ReadFile() const {
    return test::FileContent(Database.Settings.DatabaseFileName);
}

void TSweep::PutFile(const std::string& bytes) const {
    test::PutFile(Database.Settings.DatabaseFileName, bytes);
}

std::unique_ptr<TKESDatabase> TSweep::Component() const {
    auto component = std::make_unique<TKESDatabase>("swept", Database.Settings.DatabaseFileName);
    component->Password = platform::ToUtf8(Database.Settings.Password.Password);
    component->MultiUser = Database.Settings.MultiUser;
    component->SilentMode = true;
    return component;
}

void TSweep::CheckInterrupted(std::size_t stepNo) {
    auto session = Database.Connect();
    TContent expected = Stages[stepNo].Content;
    if (!session->RepairNeeded()) {
        // Once the commit is written, only a flush may be left: the step is done then.
        if (ReadContent(*session) == Stages[stepNo + 1].Content) return;
        EXPECT_EQ(ReadContent(*session), expected);
        // The maps may have been caught in the middle of a change, and must still serve.
        Workload()[stepNo].Run(*session);
        EXPECT_EQ(ReadContent(*session), Stages[stepNo + 1].Content);
        CheckStorage(*session);
        return;
    }

    session.reset();
    const std::string log = Component()->RepairDatabase();
    SCOPED_TRACE(log);
    session = Database.Connect();
    ASSERT_FALSE(session->RepairNeeded());
    EXPECT_EQ(CheckStorage(*session), 0);
    TContent found = ReadContent(*session);
    TContent after = Stages[stepNo + 1].Content;
    for (const std::string& table : Workload()[stepNo].ChangedTables) {
        // More than is promised: the rows and indexes that the step leaves alone survive in the changed tables too.
        for (const std::string& item : expected[table]) {
            EXPECT_TRUE(!after[table].contains(item) || found[table].contains(item)) << table << ": " << item;
        }
        expected.erase(table);
        found.erase(table);
    }
    EXPECT_EQ(found, expected);
}

}  // namespace kes
