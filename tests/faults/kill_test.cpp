// A killed process leaves the file as it is at that moment and nothing else, so a copy of the file taken before each
// change stands for a kill there. Where others have the file open, a real process is killed.

#include <gmock/gmock.h>
#include <signal.h>

#include <map>
#include <optional>

#include "engine/foundation/schema/restructure_names.hpp"
#include "tests/faults/sweep.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/files.hpp"
#include "tests/support/forked_process.hpp"
#include "tests/support/patience.hpp"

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
            const test::TTimeLimit limit;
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
        const test::TTimeLimit limit;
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

/// A writer in another process, killed at each of its writes inside a statement that changes many rows in one commit,
/// while this process has the file open.
class KillOfAWriter : public testing::TestWithParam<TTestStorage> {
protected:
    KillOfAWriter() {
        Database.Settings.MultiUser = true;
        Execute("CREATE TABLE games (id INTEGER, title VARCHAR(40), text MEMO, data BLOB, PRIMARY KEY (id))");
        Execute("CREATE INDEX title ON games (title)");
        const auto session = Database.Connect();
        const auto cursor = OpenCursor(*session, "games");
        for (int id = 1; id <= 8; ++id) InsertRow(*cursor, id);
    }

    /// A closed component with the default session, as a program of its own would have it.
    std::unique_ptr<TKESDatabase> Component(const std::string& name) const {
        auto component = std::make_unique<TKESDatabase>(name, Database.Settings.DatabaseFileName);
        component->Password = platform::ToUtf8(Database.Settings.Password.Password);
        component->MultiUser = true;
        component->SilentMode = true;
        return component;
    }

    void Execute(const std::string& sql, const std::string& name = "db") const {
        const auto component = Component(name);
        component->Open();
        TKESQuery(name, sql).ExecSQL();
    }

    std::string ReadFile() const { return test::FileContent(Database.Settings.DatabaseFileName); }

    using TChange = std::function<void(TKESLocalSession& session, const std::string& tableName)>;
    /// Each change by which a program could lose the rows of a table.
    std::vector<std::pair<const char*, TChange>> ChangesOfATable() const {
        return {{"drop", [](TKESLocalSession& session,
                            const std::string& name) { TKESLocalCursor(session, name).DeleteTable(); }},
                {"rename", [](TKESLocalSession& session,
                              const std::string& name) { TKESLocalCursor(session, name).RenameTable("kept"); }},
                {"empty", [](TKESLocalSession& session,
                             const std::string& name) { TKESLocalCursor(session, name).EmptyTable(); }},
                {"restructure", [this](TKESLocalSession&, const std::string& name) {
                     const auto component = Component("other");
                     component->Open();
                     TKESTable table("other", name);
                     table.Open();
                     table.Close();
                     table.RestructureFieldDefs().Add({.Name = "more", .DataType = aftInteger});
                     table.RestructureTable();
                 }}};
    }

    /// Runs `sql` in a child that is killed at its `n`-th change of the file, while `survivor` has the file open and
    /// has read it. Answers whether the child was killed; raises when it failed.
    bool KillWriterAt(const std::string& sql, int n, const std::function<void()>& survivor) {
        test::TForkedProcess writer([&](test::TForkedProcess& parent) {
            const test::TTimeLimit limit;
            parent.Await();
            int changes = 0;
            Files.BeforeOperation = [&](TFileOperation operation, const std::filesystem::path&) {
                const bool changesFile = operation == TFileOperation::Write || operation == TFileOperation::Grow ||
                                         operation == TFileOperation::Shrink;
                if (changesFile && ++changes == n) raise(SIGKILL);
            };
            Execute(sql, "writer");
            Files.Heal();
        });
        survivor();
        writer.Signal();
        const int end = writer.Finish();
        if (end != 0 && end != 128 + SIGKILL) throw std::runtime_error("the writer failed: " + std::to_string(end));
        return end != 0;
    }

    test::TFaultyFileSystem Files;
    TKESEngine Engine;
    TTestDatabase Database{GetParam(), 512};
};

/// Each change that a session can make to the file, with `attempt`, which raises when it is refused.
void TryEachChange(TKESLocalSession& session,
                   const std::function<void(const char* what, const std::function<void()>& change)>& attempt) {
    {
        const auto cursor = OpenCursor(session, "games");
        attempt("insert", [&] { InsertRow(*cursor, 50); });
        attempt("edit", [&] { UpdateRow(*cursor, 1, 7); });
        attempt("delete", [&] { DeleteRow(*cursor, 1); });
        attempt("add an index", [&] { cursor->AddIndex(IndexOn("down", {{.FieldName = "id", .Descending = true}})); });
        attempt("drop an index", [&] { cursor->DeleteIndex("title"); });
    }
    attempt("empty", [&] { TKESLocalCursor(session, "games").EmptyTable(); });
    attempt("rename", [&] { TKESLocalCursor(session, "games").RenameTable("other"); });
    attempt("drop", [&] { TKESLocalCursor(session, "games").DeleteTable(); });
    attempt("create", [&] {
        TKESTableDefs defs;
        defs.FieldDefs.AddField("id", aftInteger);
        TKESLocalCursor(session, "new").CreateTable(defs);
    });
    attempt("truncate", [&] { session.TruncateDatabase(); });
}

TEST_P(KillOfAWriter, InsideAChangeOfManyRowsIsToldAtTheNextReadAndWriteAndAMarkedFileTakesNoChange) {
    const std::string memo(700, 'm');
    const std::string changes[] = {
        "UPDATE games SET title = 'changed', text = '" + memo + "' WHERE id > 2",
        "DELETE FROM games WHERE id > 2",
        "INSERT INTO games (id, title, text) SELECT id + 100, 'copy', text || '" + memo + "' FROM games WHERE id > 2",
    };
    const std::string start = ReadFile();
    const TContent before = ReadContent(*Database.Connect());
    int pointCount = 0;
    int markedCount = 0;
    for (const std::string& sql : changes) {
        test::PutFile(Database.Settings.DatabaseFileName, start);
        Execute(sql);
        const TContent after = ReadContent(*Database.Connect());
        ASSERT_NE(after, before);

        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << sql.substr(0, 30) << ", killed at change " << n);
            const test::TTimeLimit limit;
            ++pointCount;
            test::PutFile(Database.Settings.DatabaseFileName, start);
            std::unique_ptr<TKESLocalSession> survivor;
            std::unique_ptr<TKESLocalCursor> cursor;
            bool killed = false;
            ASSERT_NO_THROW(killed = KillWriterAt(sql, n, [&] {
                                survivor = Database.Connect("survivor");
                                cursor = OpenCursor(*survivor, "games");
                                ASSERT_EQ(ReadContent(*survivor), before);
                            }));
            if (ReadFile()[42] == 2) {
                // Killed outside the commit, or not at all: the file holds one or the other, and goes on serving.
                const TContent found = ReadContent(*survivor);
                EXPECT_TRUE(found == before || found == after);
                EXPECT_NO_THROW(InsertRow(*cursor, 60));
                if (!killed) break;
                continue;
            }
            // Told at its next contact with the file, be it a read through a cursor it has open or a change.
            if (++markedCount % 2 == 0) {
                EXPECT_KES_ERROR(20302, cursor->InternalFirst(); cursor->GetRecordBuffer(grmNext));
            }
            EXPECT_KES_ERROR(20302, InsertRow(*cursor, 60));
            EXPECT_KES_ERROR(20302, cursor->InternalFirst(); cursor->GetRecordBuffer(grmNext));
            EXPECT_KES_ERROR(20302, ReadContent(*survivor)) << "until the repair";
            cursor.reset();
            survivor.reset();

            // Who opens it later and does not repair it may read what is there, and changes nothing.
            const std::string marked = ReadFile();
            {
                const auto late = Database.Connect("late");
                EXPECT_TRUE(late->RepairNeeded());
                TryEachChange(*late, [&](const char* what, const std::function<void()>& change) {
                    SCOPED_TRACE(what);
                    EXPECT_KES_ERROR(20302, change());
                });
            }
            EXPECT_TRUE(ReadFile() == marked);
            // The repair itself may change it; some of the cases show that.
            if (markedCount % 10 == 1) {
                Component("db")->RepairDatabase();
                const auto repaired = Database.Connect();
                EXPECT_FALSE(repaired->RepairNeeded());
                EXPECT_NO_THROW(InsertRow(*OpenCursor(*repaired, "games"), 60));
            }
        }
    }
    EXPECT_GT(markedCount, 0);
    std::printf("%d points, %d of them inside a commit\n", pointCount, markedCount);
}

/// The rows of the table, without its indexes.
std::size_t RowCount(const TContent& content, const std::string& tableName) {
    const auto table = content.find(tableName);
    if (table == content.end()) return 0;
    return std::ranges::count_if(table->second, [](const std::string& item) { return !item.starts_with("index "); });
}

// The new table of a restructure that died is half filled, and the repair puts the old one back in its place: who meets
// it is told, and what anybody could write survives the repair.
TEST_P(KillOfAWriter, InsideARestructureIsToldToWhoeverMeetsItsNewTableAndNothingWrittenIsLost) {
    const std::string sql = "ALTER TABLE games ADD (more INTEGER)";
    const std::string start = ReadFile();
    const std::size_t rowCount = RowCount(ReadContent(*Database.Connect()), "games");
    int refusedCount = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "killed at change " << n);
        const test::TTimeLimit limit;
        test::PutFile(Database.Settings.DatabaseFileName, start);
        std::unique_ptr<TKESLocalSession> survivor;
        bool killed = false;
        ASSERT_NO_THROW(killed = KillWriterAt(sql, n, [&] { survivor = Database.Connect("survivor"); }));
        if (!killed) break;

        int refusal = 0;
        try {
            InsertRow(*OpenCursor(*survivor, "games"), 60);
        } catch (const EKESException& error) {
            refusal = error.NativeError();
        }
        // Killed after it had put the table aside and before it made the new one, it leaves no table to meet.
        EXPECT_TRUE(refusal == 0 || refusal == 20302 || refusal == 30396) << refusal;
        if (refusal == 20302) {
            ++refusedCount;
            EXPECT_EQ(ReadFile()[42], 1) << "the file is marked";
            EXPECT_KES_ERROR(20302, InsertRow(*OpenCursor(*survivor, "games"), 61));
            EXPECT_KES_ERROR(20302, ReadContent(*survivor));
        }
        survivor.reset();

        if (Database.Connect()->RepairNeeded()) Component("db")->RepairDatabase();
        const auto repaired = Database.Connect();
        ASSERT_FALSE(repaired->RepairNeeded());
        EXPECT_EQ(repaired->GetTablesList(), std::vector<std::string>{"games"});
        EXPECT_EQ(RowCount(ReadContent(*repaired), "games"), rowCount + (refusal == 0 ? 1 : 0));
    }
    EXPECT_GT(refusedCount, 0);
}

// A table whose name is too long for the name of its copy to hold whole: wherever the restructure is killed, the repair
// gives the table back under its whole name, or keeps the copy under the copy's name and says so in its log.
TEST_P(KillOfAWriter, InsideARestructureOfALongNameLosesNeitherTheNameNorARow) {
    const std::string start = ReadFile();
    const std::size_t rowCount = RowCount(ReadContent(*Database.Connect()), "games");
    for (const std::size_t length : {203, 204, 255}) {
        const std::string name(length, 'n');
        test::PutFile(Database.Settings.DatabaseFileName, start);
        Execute("RENAME TABLE games TO [" + name + "]");
        const std::string named = ReadFile();
        int keptCount = 0;
        int pointCount = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(testing::Message() << length << " characters, killed at change " << n);
            const test::TTimeLimit limit;
            test::PutFile(Database.Settings.DatabaseFileName, named);
            bool killed = false;
            ASSERT_NO_THROW(killed = KillWriterAt("ALTER TABLE [" + name + "] ADD (more INTEGER)", n, [] {}));
            if (!killed) break;
            ++pointCount;
            std::string log;
            if (Database.Connect()->RepairNeeded()) log = Component("db")->RepairDatabase();
            const auto repaired = Database.Connect();
            ASSERT_FALSE(repaired->RepairNeeded());
            const std::vector<std::string> tables = repaired->GetTablesList();
            ASSERT_EQ(tables.size(), 1U);
            if (tables[0] != name) {
                ++keptCount;
                EXPECT_EQ(NameBeforeRestructure(tables[0]), name.substr(0, 203));
                EXPECT_NE(log.find("Table '" + tables[0] + "' is kept as it is"), std::string::npos) << log;
            }
            EXPECT_EQ(RowCount(ReadContent(*repaired), tables[0]), rowCount);
        }
        EXPECT_GT(keptCount, 0);
        std::printf("%zu characters: %d copies kept of %d kill points\n", length, keptCount, pointCount);
    }
}

/// The name under which a restructure of `tableName` has put it aside, if any.
std::optional<std::string> OldTableOf(TKESLocalSession& session, const std::string& tableName) {
    for (const std::string& name : session.GetTablesList()) {
        if (NameBeforeRestructure(name) == tableName) return name;
    }
    return std::nullopt;
}

int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EKESException& error) {
        return error.NativeError();
    }
    return 0;
}

// The old table of a restructure that died holds the rows that the repair puts back. Once the new table is there, who
// would change the old one as a whole is told as who meets the new one; before, the restructure may still live, and the
// change is refused as by its lock.
TEST_P(KillOfAWriter, InsideARestructureLeavesItsOldTableToTheRepair) {
    const std::string sql = "ALTER TABLE games ADD (more INTEGER)";
    const std::string start = ReadFile();
    const std::size_t rowCount = RowCount(ReadContent(*Database.Connect()), "games");
    std::map<std::string, int> markedCount;
    std::map<std::string, int> heldCount;
    for (int n = 1;; ++n) {
        bool killed = false;
        for (const auto& [what, change] : ChangesOfATable()) {
            SCOPED_TRACE(testing::Message() << what << ", killed at change " << n);
            const test::TTimeLimit limit;
            test::PutFile(Database.Settings.DatabaseFileName, start);
            std::unique_ptr<TKESLocalSession> survivor;
            ASSERT_NO_THROW(killed = KillWriterAt(sql, n, [&] { survivor = Database.Connect("survivor"); }));
            if (!killed) break;
            const std::optional<std::string> oldTable = OldTableOf(*survivor, "games");
            if (!oldTable) continue;

            const bool newTableMade = survivor->TableExists("games");
            const int refusal = ErrorOf([&] { change(*survivor, *oldTable); });
            // A kill inside a commit is told in any case.
            EXPECT_TRUE(refusal == 20302 || (refusal == 20208 && !newTableMade)) << refusal;
            EXPECT_EQ(ReadFile()[42], refusal == 20302 ? 1 : 2) << "the file is marked when it is told";
            ++(refusal == 20302 ? markedCount : heldCount)[what];
            survivor.reset();

            if (Database.Connect()->RepairNeeded()) Component("db")->RepairDatabase();
            const auto repaired = Database.Connect();
            ASSERT_FALSE(repaired->RepairNeeded());
            EXPECT_EQ(repaired->GetTablesList(), std::vector<std::string>{"games"});
            EXPECT_EQ(RowCount(ReadContent(*repaired), "games"), rowCount);
        }
        if (!killed) break;
    }
    for (const auto& [what, change] : ChangesOfATable()) {
        EXPECT_GT(markedCount[what], 0) << what;
        EXPECT_GT(heldCount[what], 0) << what;
    }
}

// A live restructure holds its new table from its creation on, also between its steps: a program that tries to open it
// is refused as by any lock, and does not take the restructure for one that died.
TEST_P(KillOfAWriter, ALiveRestructureKeepsOthersOutOfItsNewTableAndIsNotTakenForADeadOne) {
    test::TForkedProcess writer([&](test::TForkedProcess& parent) {
        const test::TTimeLimit limit;
        parent.Await();
        const auto component = Component("writer");
        component->Open();
        TKESTable table("writer", "games");
        table.Open();
        table.Close();
        table.RestructureFieldDefs().Add({.Name = "more", .DataType = aftInteger});
        bool copying = false;
        table.OnRestructureProgress = [&](platform::TComponent&, int) {
            if (!copying) parent.Yield();
            copying = true;
            return true;
        };
        // The old table closes after the new one, and before it is dropped.
        bool closed = false;
        table.AfterClose = [&](platform::TDataSet&) {
            if (!closed) parent.Yield();
            closed = true;
        };
        EXPECT_TRUE(table.RestructureTable());
    });
    const auto survivor = Database.Connect("survivor");
    for (const char* moment : {"while it copies", "before it drops the old table"}) {
        SCOPED_TRACE(moment);
        ASSERT_TRUE(writer.Yield());
        EXPECT_KES_ERROR(20209, OpenCursor(*survivor, "games"));
        EXPECT_EQ(ReadFile()[42], 2) << "the file is not marked";
    }
    // While it copies the old table is open, which refuses any change of it as a whole already.
    const std::optional<std::string> oldTable = OldTableOf(*survivor, "games");
    ASSERT_TRUE(oldTable);
    for (const auto& [what, change] : ChangesOfATable()) {
        SCOPED_TRACE(what);
        EXPECT_KES_ERROR(20208, change(*survivor, *oldTable));
        EXPECT_EQ(ReadFile()[42], 2) << "the file is not marked";
    }
    writer.Signal();
    ASSERT_EQ(writer.Finish(), 0);
    EXPECT_FALSE(OldTableOf(*survivor, "games"));
    const auto cursor = OpenCursor(*survivor, "games");
    EXPECT_NO_THROW(InsertRow(*cursor, 60));
    EXPECT_EQ(survivor->GetTablesList(), std::vector<std::string>{"games"});
}

INSTANTIATE_TEST_SUITE_P(, KillOfAWriter, testing::Values(TTestStorage::PlainFile, TTestStorage::SharedEncryptedFile),
                         NameOfStorage);

INSTANTIATE_TEST_SUITE_P(, Kill, BothKindsOfFile, NameOfStorage);

}  // namespace
}  // namespace kes
