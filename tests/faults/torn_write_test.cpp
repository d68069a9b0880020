// A kill in the middle of a write can leave its first blocks in the file and not the rest: a page that is part new and
// part old. The writer is a process of its own, killed there, while another has the file open.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>

#include "engine/storage/local/database_file_check.hpp"
#include "platform/base/format.hpp"
#include "tests/faults/sweep.hpp"
#include "tests/support/files.hpp"
#include "tests/support/forked_process.hpp"
#include "tests/support/patience.hpp"

namespace kes {
namespace {

/// Files of several programs, where the tables cost the most, with the page size that the catalogue uses.
class TornWrite : public testing::TestWithParam<TTestStorage> {
protected:
    /// One change of the sweep, made by a program of its own.
    struct TCase {
        const char* Name;
        std::function<void(TornWrite&)> Run;
        /// The table that the change renames, under its new name, or drops.
        std::string_view Renamed = {};
        std::string_view RenamedTo = {};
        std::string_view Dropped = {};
    };

    TornWrite() {
        Database.Settings.MultiUser = true;
        // Each table holds other rows, so that none can pass for another.
        int version = 0;
        for (const char* name : {"games", "notes", "still", "more"}) {
            ++version;
            Execute(platform::Format(
                "CREATE TABLE %s (id INTEGER, title VARCHAR(40), text MEMO, data BLOB, PRIMARY KEY (id))", name));
            Execute(platform::Format("CREATE INDEX title ON %s (title)", name));
            const auto session = Database.Connect();
            const auto cursor = OpenCursor(*session, name);
            for (int id = 1; id <= 12; ++id) InsertRow(*cursor, id, 100 * version);
        }
    }

    std::unique_ptr<TKESDatabase> Component() const {
        auto component = std::make_unique<TKESDatabase>("torn", Database.Settings.DatabaseFileName);
        component->Password = platform::ToUtf8(Database.Settings.Password.Password);
        component->MultiUser = true;
        component->SilentMode = true;
        return component;
    }

    void Execute(const std::string& sql) const {
        const auto component = Component();
        component->Open();
        TKESQuery(component->DatabaseName(), sql).ExecSQL();
    }

    void Change(const char* tableName, const std::function<void(TKESCursor&)>& change) const {
        const auto session = Database.Connect();
        change(*OpenCursor(*session, tableName));
    }

    static const std::vector<TCase>& Cases() {
        static const std::vector<TCase> cases = {
            {"insert", [](TornWrite& t) { t.Change("games", [](TKESCursor& c) { InsertRow(c, 40); }); }},
            {"update", [](TornWrite& t) { t.Change("games", [](TKESCursor& c) { UpdateRow(c, 5, 3); }); }},
            {"delete", [](TornWrite& t) { t.Change("games", [](TKESCursor& c) { DeleteRow(c, 7); }); }},
            {"create", [](TornWrite& t) { t.Execute("CREATE TABLE fresh (id INTEGER, title VARCHAR(40))"); }},
            {"drop", [](TornWrite& t) { t.Execute("DROP TABLE notes"); }, {}, {}, "notes"},
            // Every entry of the list moves.
            {"drop the first", [](TornWrite& t) { t.Execute("DROP TABLE games"); }, {}, {}, "games"},
            {"rename", [](TornWrite& t) { TKESLocalCursor(*t.Database.Connect(), "notes").RenameTable("kept"); },
             "notes", "kept"},
            {"alter", [](TornWrite& t) { t.Execute("ALTER TABLE still ADD (extra INTEGER)"); }},
        };
        return cases;
    }

    std::string ReadFile() const { return test::FileContent(Database.Settings.DatabaseFileName); }
    void PutFile(const std::string& bytes) const { test::PutFile(Database.Settings.DatabaseFileName, bytes); }

    /// Runs the change in a process of its own, while this one has the file open, and ends that process in the middle
    /// of the `n`-th write that spans a block of that size, with the blocks before it written. False when the change
    /// has fewer such writes.
    bool TearAt(const TCase& change, int n, std::int64_t blockSize) {
        test::TForkedProcess writer([&](test::TForkedProcess& parent) {
            const test::TTimeLimit limit;
            parent.Await();
            Files.Tear(Database.Settings.DatabaseFileName, n, blockSize, [] { raise(SIGKILL); });
            change.Run(*this);
            Files.Heal();
        });
        int end = 0;
        {
            const auto other = Database.Connect("other");
            writer.Signal();
            end = writer.Finish();
        }
        DatabaseDataList().Clear();
        if (end != 0 && end != 128 + SIGKILL) throw std::runtime_error("the writer failed: " + std::to_string(end));
        return end != 0;
    }

    test::TFaultyFileSystem Files;
    TKESEngine Engine;
    TTestDatabase Database{GetParam()};
};

/// The rows of a table's content, without its indexes.
std::multiset<std::string> RowsOf(const std::multiset<std::string>& items) {
    std::multiset<std::string> rows;
    for (const std::string& item : items) {
        if (!item.starts_with("index ")) rows.insert(item);
    }
    return rows;
}

/// How many records of the table the log of a repair names as not copied whole.
int NamedRecordCount(const std::string& log, const std::string& tableName) {
    const std::string entry = platform::Format("Error copying table \"%s\". Record #", tableName);
    std::set<int> records;
    for (std::size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) {
        records.insert(std::atoi(log.c_str() + at + entry.size()));
    }
    return std::ssize(records);
}

/// Whether the log of a repair names pages of the table whose records are lost.
bool NamesLostPages(const std::string& log, const std::string& tableName) {
    for (const char* entry : {"of table '%s' does not read", "of table '%s', the first page"}) {
        if (log.find(platform::Format(entry, tableName)) != std::string::npos) return true;
    }
    return false;
}

TEST_P(TornWrite, OfAnyChangeCostsNoTableAndNoRowWhosePagesAreWhole) {
    const std::string start = ReadFile();
    const TContent before = ReadContent(*Database.Connect());
    int caseCount = 0;
    int refusedOpens = 0;
    int leftOutCount = 0;
    int lostWithPageCount = 0;
    int namedRowCount = 0;
    int lostRowCount = 0;
    for (const TCase& change : Cases()) {
        PutFile(start);
        change.Run(*this);
        const TContent after = ReadContent(*Database.Connect());
        for (const std::int64_t blockSize : {512, 4096}) {
            for (int n = 1;; ++n) {
                SCOPED_TRACE(testing::Message() << change.Name << ", cut at " << blockSize << " in write " << n);
                PutFile(start);
                if (!TearAt(change, n, blockSize)) break;
                ++caseCount;
                // The open offers the repair, where it cannot go on.
                try {
                    Database.Connect();
                } catch (const platform::EException& error) {
                    ++refusedOpens;
                    ADD_FAILURE() << "The open is refused: " << error.what();
                }
                std::string log;
                try {
                    log = Component()->RepairDatabase();
                } catch (const platform::EException& error) {
                    leftOutCount += std::ssize(before);
                    ADD_FAILURE() << "The repair is refused: " << error.what();
                    continue;
                }
                SCOPED_TRACE(log);
                const auto session = Database.Connect();
                EXPECT_FALSE(session->RepairNeeded());
                EXPECT_EQ(CheckDatabaseFile(*session), std::vector<TPageNo>{});
                const TContent found = ReadContent(*session);
                for (const auto& [name, items] : before) {
                    if (change.Dropped == name) continue;
                    const bool renamed = change.Renamed == name;
                    auto table = found.find(name);
                    if (table == found.end() && renamed) table = found.find(std::string(change.RenamedTo));
                    if (table == found.end()) {
                        ++leftOutCount;
                        ADD_FAILURE() << "Table " << name << " is left out";
                        continue;
                    }
                    // Every row that the change leaves alone is kept, unless the log names it or the page it lay on.
                    const std::multiset<std::string> rows = RowsOf(table->second);
                    const auto changed = after.find(renamed ? std::string(change.RenamedTo) : name);
                    int lost = 0;
                    for (const std::string& row : RowsOf(items)) {
                        if (changed != after.end() && RowsOf(changed->second).contains(row) && !rows.contains(row)) {
                            ++lost;
                        }
                    }
                    if (lost == 0) continue;
                    if (NamesLostPages(log, table->first)) {
                        lostWithPageCount += lost;
                        continue;
                    }
                    const int named = NamedRecordCount(log, table->first);
                    EXPECT_LE(lost, named) << name;
                    lostRowCount += std::max(lost - named, 0);
                    namedRowCount += std::min(lost, named);
                }
            }
        }
    }
    std::printf(
        "%d torn writes, %d opens refused, %d tables left out; rows lost: %d with a page that does not read, %d named "
        "in the log, %d without a word\n",
        caseCount, refusedOpens, leftOutCount, lostWithPageCount, namedRowCount, lostRowCount);
    EXPECT_GT(caseCount, 0);
}

INSTANTIATE_TEST_SUITE_P(, TornWrite, BothKindsOfFile, NameOfStorage);

}  // namespace
}  // namespace kes
