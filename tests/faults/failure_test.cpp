#include <algorithm>

#include "engine/storage/disk/disk_database_data.hpp"
#include "tests/faults/sweep.hpp"
#include "tests/support/files.hpp"

namespace kes {
namespace {

using test::TFileOperation;

/// The text of what `work` raises, or "" when it raises nothing.
std::string ErrorOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const platform::EException& error) {
        return error.what();
    }
    return {};
}

bool IsRepairNeeded(const std::string& error) {
    return error.find("20302") != std::string::npos;
}

class Failure : public TSweep {
protected:
    struct TFault {
        TFileOperation Operation;
        int N;
        /// How many of the operation fail in a row, from the n-th on.
        int Count;
        int ErrorCode;

        bool ForGood() const { return Count == test::TFaultyFileSystem::ForGood; }
    };

    /// Calls `test` with the faults that this run visits, of all that can strike `work` when it starts on `file`: each
    /// operation failing once, twice in a row and for good, on a full disk and with an error of the device.
    void ForEachFault(const std::string& file, int stride, const std::function<void()>& work,
                      const std::function<void(TFault)>& test) {
        constexpr struct {
            int count;
            int errorCode;
        } kinds[] = {{1, ENOSPC}, {1, EIO}, {2, ENOSPC}, {2, EIO}, {test::TFaultyFileSystem::ForGood, ENOSPC}};
        PutFile(file);
        std::map<TFileOperation, int> counts;
        Files.BeforeOperation = [&](TFileOperation operation, const std::filesystem::path&) { ++counts[operation]; };
        work();
        Files.Heal();
        for (const auto operation : {TFileOperation::Write, TFileOperation::Grow, TFileOperation::Shrink,
                                     TFileOperation::Flush, TFileOperation::Replace}) {
            for (int n = 1; n <= counts[operation]; ++n) {
                for (const auto& kind : kinds) {
                    // The others are few, and among them is the full disk.
                    if (!Visits(operation == TFileOperation::Write ? stride : 1)) continue;
                    const TFault fault{operation, n, kind.count, kind.errorCode};
                    SCOPED_TRACE(testing::Message() << "operation " << static_cast<int>(operation) << ", number " << n
                                                    << ", " << kind.count << " in a row, error " << kind.errorCode);
                    PutFile(file);
                    EXPECT_NO_THROW(test(fault));
                }
            }
        }
    }

    /// Answers the error's text.
    std::string ExpectFailure(TFault fault, const std::function<void()>& work) {
        Files.FailInARow(fault.Operation, fault.N, fault.Count, fault.ErrorCode);
        const std::string error = ErrorOf(work);
        EXPECT_NE(error, "");
        EXPECT_TRUE(Files.HasFailed());
        return error;
    }

    /// Whatever the session reads or changes raises 20302.
    void ExpectRefused(TKESLocalSession& session, const std::string& table) {
        for (const auto& use : {std::function([&] { ReadContent(session); }),
                                std::function([&] { InsertRow(*OpenCursor(session, table), 900); })}) {
            const std::string error = ErrorOf(use);
            EXPECT_TRUE(IsRepairNeeded(error)) << (error.empty() ? "the session goes on" : error);
        }
    }

    void FailStep(std::size_t stepNo, TFault fault) {
        const TStep& step = Workload()[stepNo];
        auto session = Database.Connect();
        const std::string error = ExpectFailure(fault, [&] { step.Run(*session); });
        // A rollback that cannot give its pages back says so, and has dropped the changes and the locks all the same.
        if (session->InTransaction()) platform::Quietly([&] { session->Rollback(); });
        ExpectNoLocks(*session);
        Files.Heal();
        if (session->InTransaction()) session->Rollback();

        const std::string leftover = ReadFile();
        const bool isFlagged = leftover[42] != 2;
        EXPECT_FALSE(isFlagged && fault.Operation == TFileOperation::Grow) << "a full disk must leave the file whole";
        // The commit is in the file, and only the flush failed: the error says so.
        const bool isSaved = error.find("20304") != std::string::npos;
        EXPECT_EQ(isSaved, fault.Operation == TFileOperation::Flush) << error;
        const TContent& expected = Stages[stepNo + (isSaved ? 1 : 0)].Content;
        if (isFlagged) {
            if (!step.HasItsOwnConnection || !Database.Settings.MultiUser) {
                ExpectRefused(*session, *Workload()[stepNo].ChangedTables.begin());
            }
        } else if (fault.ForGood() &&
                   (step.HasItsOwnConnection || IsRepairNeeded(ErrorOf([&] { ReadContent(*session); })))) {
            // Where no write can be made, a change of several commits can be neither undone nor marked. The session
            // that knows it is stopped, and the next open must find the step undone or ask for the repair.
        } else {
            // The undone step leaves the maps and the header as they were, before anything else heals them. Where no
            // write can be made, the pages of the failed step leak.
            const int allowedLeaks = fault.ForGood() ? 1 << 20 : 0;
            EXPECT_LE(CheckStorage(*session), allowedLeaks) << "pages leaked by the undo";
            // What the session has in memory must be as whole as the file, and all must agree with it.
            EXPECT_EQ(ReadContent(*session), expected);
            if (Database.Settings.MultiUser) {
                EXPECT_EQ(ReadContent(*Database.Connect("other")), expected);
            }
            if (!isSaved) step.Run(*session);
            EXPECT_EQ(ReadContent(*session), Stages[stepNo + 1].Content);
            EXPECT_LE(CheckStorage(*session), allowedLeaks) << "pages leaked";
            session.reset();
            EXPECT_LE(CheckStorage(*Database.Connect()), allowedLeaks) << "pages leaked";
        }
        session.reset();
        PutFile(leftover);
        if (!isSaved) CheckInterrupted(stepNo);
    }
};

TEST_P(Failure, OfAnyWriteIsReportedAndLeavesTheDatabaseWholeOrFlagged) {
    for (std::size_t stepNo = 0; stepNo < Workload().size(); ++stepNo) {
        SCOPED_TRACE(Workload()[stepNo].Name);
        ForEachFault(
            Stages[stepNo].File, 60, [&] { Workload()[stepNo].Run(*Database.Connect()); },
            [&](TFault fault) { FailStep(stepNo, fault); });
    }
}

TEST_P(Failure, InARebuildLeavesTheOldFileAndNoOther) {
    const TStage& stage = Stages.back();
    const auto folder = Database.Settings.DatabaseFileName.parent_path();
    const auto compact = [&] { Component()->CompactDatabase(); };
    ForEachFault(stage.File, 100, compact, [&](TFault fault) {
        ExpectFailure(fault, compact);
        Files.Heal();
        EXPECT_EQ(test::FilesBelow(folder).size(), 1U);
        EXPECT_TRUE(ReadFile() == stage.File);
    });
}

// A repair passes over what it cannot read. It must not pass over what it cannot write.
TEST_P(Failure, InARepairLosesNothing) {
    const TStage& stage = Stages.back();
    const auto repair = [&] { return Component()->RepairDatabase(); };
    ForEachFault(stage.File, 100, repair, [&](TFault fault) {
        ExpectFailure(fault, [&] {
            if (const std::string log = repair(); !log.empty()) throw platform::EException(log);
        });
        Files.Heal();
        EXPECT_EQ(ReadContent(*Database.Connect()), stage.Content);
    });
}

TEST_P(Failure, OfAReadInARepairIsNeverPassedOverInSilence) {
    const TStage& stage = Stages.back();
    for (int read = 1;; ++read) {
        // The first reads are those of the preamble and the table list.
        if (!Visits(read < 40 ? 1 : 4) && !HasFailure()) continue;
        SCOPED_TRACE(read);
        PutFile(stage.File);
        Files.Fail(TFileOperation::Read, read, false, EIO);
        std::string log = "raised";
        platform::Quietly([&] { log = Component()->RepairDatabase(); });
        Files.Heal();
        const TContent found = ReadContent(*Database.Connect());
        ASSERT_TRUE(found == stage.Content || (!log.empty() && found.size() >= 2)) << log;
        if (!Files.HasFailed()) break;
    }
}

// The table is as it was, and no copy stands beside it, once the repair that a marked file asks for has run. Only when
// the drop of the old table is in the file already, and the release of its pages then fails and cannot be taken back,
// is the repair left with the new table.
TEST_P(Failure, InARestructureLeavesTheTableAsItWasOrToTheRepair) {
    const TStage& stage = Stages.back();
    TContent restructured;
    const auto restructure = [&] {
        const auto component = Component();
        TKESTable table(component->DatabaseName(), "still");
        table.Open();
        table.Close();
        table.RestructureFieldDefs().Add({.Name = "more", .DataType = aftInteger});
        if (std::string log; !table.RestructureTable(log)) throw platform::EException(log);
    };
    const auto restructureOnce = [&] {
        restructure();
        if (restructured.empty()) restructured = ReadContent(*Database.Connect());
    };
    ForEachFault(stage.File, 50, restructureOnce, [&](TFault fault) {
        ExpectFailure(fault, restructure);
        Files.Heal();
        // Where no write can be made, neither the undo nor the mark can be, and the next open asks for the repair.
        const bool isFlagged = ReadFile()[42] != 2 || Database.Connect()->RepairNeeded();
        EXPECT_TRUE(isFlagged || !fault.ForGood() || ReadContent(*Database.Connect()) == stage.Content);
        if (isFlagged) Component()->RepairDatabase();
        const auto session = Database.Connect();
        ASSERT_FALSE(session->RepairNeeded());
        const TContent found = ReadContent(*session);
        EXPECT_TRUE(found == stage.Content || (isFlagged && found == restructured));
        // Without the repair, the pages of a step that could not be undone leak.
        if (isFlagged || !fault.ForGood()) {
            EXPECT_EQ(CheckStorage(*session), 0) << "pages leaked";
        }
    });
}

/// The rows of the table that each of its orders walks, and the count that it keeps. They must all agree.
std::vector<std::int64_t> CountsOf(TKESLocalSession& session) {
    const auto cursor = OpenCursor(session, "draft");
    std::vector<std::int64_t> counts{cursor->RecordCount()};
    for (const char* order : {"", "pk", "title"}) {
        cursor->SetIndexName(order);
        std::int64_t walked = 0;
        ForEachRow(*cursor, [&](const std::string&) { ++walked; });
        counts.push_back(walked);
    }
    return counts;
}

/// A failed commit leaves the session and the file as they were before it, whatever write fails and however.
TEST_P(Failure, OfACommitLeavesTheSessionAsTheFileHasIt) {
    enum TCase : std::uint8_t { AutoCommit, ThenRollback, ThenCommitAgain };
    const auto prepare = [](TKESLocalSession& session, TCase c) {
        if (c == AutoCommit) return;
        session.StartTransaction();
        const auto cursor = OpenCursor(session, "draft");
        for (int id = 101; id <= 130; ++id) InsertRow(*cursor, id);
    };
    const auto commit = [](TKESLocalSession& session, TCase c) {
        if (c == AutoCommit) return InsertRow(*OpenCursor(session, "draft"), 100);
        session.Commit(false);
    };

    PutFile(Stages.front().File);
    {
        const auto session = Database.Connect();
        Workload().front().Run(*session);
        const auto cursor = OpenCursor(*session, "draft");
        for (int id = 1; id <= 10; ++id) InsertRow(*cursor, id);
    }
    const std::string start = ReadFile();
    const TContent before = ReadContent(*Database.Connect());

    for (const TCase c : {AutoCommit, ThenRollback, ThenCommitAgain}) {
        PutFile(start);
        int writes = 0;
        TContent after;
        {
            const auto session = Database.Connect();
            prepare(*session, c);
            Files.BeforeOperation = [&](TFileOperation operation, const std::filesystem::path&) {
                writes += operation == TFileOperation::Write;
            };
            commit(*session, c);
            Files.Heal();
            after = ReadContent(*session);
        }
        ASSERT_GT(writes, 2);
        const TContent& outcome = c == ThenCommitAgain ? after : before;

        for (const int errorCode : {EIO, ENOSPC}) {
            for (int n = 1; n <= writes; ++n) {
                if (!Visits(1)) continue;
                SCOPED_TRACE(testing::Message() << "case " << int(c) << ", error " << errorCode << ", write " << n);
                PutFile(start);
                auto session = Database.Connect();
                prepare(*session, c);
                Files.Fail(TFileOperation::Write, n, false, errorCode);
                EXPECT_THROW(commit(*session, c), platform::EException);
                Files.Heal();
                ASSERT_EQ(ReadFile()[42], 2) << "the file is marked";

                EXPECT_EQ(ReadContent(*session), c == AutoCommit ? before : after);
                if (c == ThenRollback) session->Rollback();
                if (c == ThenCommitAgain) session->Commit(false);
                EXPECT_EQ(ReadContent(*session), outcome);
                const std::int64_t rows = static_cast<std::int64_t>(outcome.at("draft").size()) - 2;
                EXPECT_EQ(CountsOf(*session), std::vector<std::int64_t>(4, rows));

                InsertRow(*OpenCursor(*session, "draft"), 200);
                EXPECT_EQ(CountsOf(*session), std::vector<std::int64_t>(4, rows + 1));
                const TContent last = ReadContent(*session);
                session.reset();
                session = Database.Connect();
                EXPECT_FALSE(session->RepairNeeded());
                EXPECT_EQ(ReadContent(*session), last);
                EXPECT_EQ(CheckStorage(*session), 0);
            }
        }
    }
}

// Once a commit can neither be made nor taken back, the session must not trust what it sees.
TEST_P(Failure, ThatLastsLeavesTheChangeUndoneOrTheSessionStopped) {
    const TStage& stage = Stages.back();
    const auto insert = [](TKESLocalSession& session) { InsertRow(*OpenCursor(session, "games"), 100); };
    int stopped = 0;
    ForEachFault(
        stage.File, 1, [&] { insert(*Database.Connect()); },
        [&](TFault fault) {
            if (fault.Operation != TFileOperation::Write || !fault.ForGood()) return;
            const auto session = Database.Connect();
            ExpectFailure(fault, [&] { insert(*session); });
            Files.Heal();
            if (ReadFile()[42] == 2) {
                EXPECT_EQ(ReadContent(*session), stage.Content);
                return;
            }
            ++stopped;
            for (const auto& use :
                 {std::function([&] { ReadContent(*session); }), std::function([&] { insert(*session); })}) {
                try {
                    use();
                    ADD_FAILURE() << "the session goes on";
                } catch (const platform::EException& error) {
                    EXPECT_NE(std::string_view(error.what()).find("20302"), std::string_view::npos) << error.what();
                }
            }
        });
    EXPECT_GT(stopped, 0);
}

INSTANTIATE_TEST_SUITE_P(, Failure, BothKindsOfFile, NameOfStorage);

}  // namespace
}  // namespace kes
