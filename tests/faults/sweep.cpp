#include "tests/faults/sweep.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/storage/disk/disk_database_data.hpp"
#include "platform/base/format.hpp"
#include "tests/support/files.hpp"
#include "tests/support/storage_checker.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {
namespace {

/// The values of a row as ForEachRow gives it.
std::vector<std::string> ValuesOf(const std::string& row) {
    std::vector<std::string> values;
    for (std::size_t start = 0, end; (end = row.find(' ', start)) != std::string::npos; start = end + 1) {
        values.push_back(row.substr(start, end - start));
    }
    return values;
}

/// Whether each value of the row is the one that a version of the row with its id, before or after, has in that
/// column. A repair cannot tell such a row from a whole one: a BLOB value at a place where another version of it was.
bool IsMadeOfVersions(const std::string& row, const std::multiset<std::string>& before,
                      const std::multiset<std::string>& after) {
    const std::vector<std::string> values = ValuesOf(row);
    std::vector<std::vector<std::string>> versions;
    for (const auto* rows : {&before, &after}) {
        for (const std::string& version : *rows) {
            if (ValuesOf(version).front() == values.front()) versions.push_back(ValuesOf(version));
        }
    }
    for (std::size_t i = 1; i < values.size(); ++i) {
        if (std::ranges::none_of(versions, [&](const auto& version) { return version[i] == values[i]; })) return false;
    }
    return !versions.empty();
}

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace

bool IsFullSweep() {
    const char* setting = std::getenv("KES_FULL_SWEEPS");
    return setting && *setting;
}

void ExpectNoLocks(TKESLocalSession& session) {
    TKESPageFile& file = session.DiskDatabaseData()->PageManager().PageFile();
    const std::int64_t slots = file.PageOffset(3) + TKESDiskPageHeader::Size;
    EXPECT_FALSE(file.DatabaseFile().FindLock({0, slots}));
    EXPECT_FALSE(file.DatabaseFile().FindLock({file.PageOffset(4), 1 << 30}));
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
        // A row that the repair could not bring back whole is named in the log, as far as the file can tell.
        const int named = CountOf(log, platform::Format("Error copying table \"%s\". Record #", table));
        const auto unnamed = std::ranges::count_if(found[table], [&](const std::string& row) {
            return !row.starts_with("index ") && !expected[table].contains(row) && !after[table].contains(row) &&
                   !IsMadeOfVersions(row, expected[table], after[table]);
        });
        EXPECT_LE(unnamed, named) << table;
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
