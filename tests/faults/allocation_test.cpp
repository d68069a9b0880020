// Each memory allocation in turn fails, once, in the middle of the work of a session. Whatever fails, the change is
// either undone or made whole, no page or lock is left behind, and the caller hears which: an error means that it is
// undone, unless the error says that the changes are saved. The workload takes memory of its own, so only the work of
// datasets made beforehand shows that the caller gets the engine's code.

#include <exception>
#include <new>

#include "engine/codecs/compression/buffer_compression.hpp"
#include "engine/codecs/streams/compressed_blob_stream.hpp"
#include "engine/components/query.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "platform/base/stream.hpp"
#include "tests/faults/allocation_fault.hpp"
#include "tests/faults/sweep.hpp"

namespace kes {
namespace {

/// What the caller hears of a change that took effect.
bool SaysSaved(const std::string& message) {
    return message.find("saved") != std::string::npos;
}

class Allocation : public TSweep {
protected:
    /// The work of one case, on a session of a database component that is open before and after it.
    using TWork = std::function<void(TKESDatabase& database, TKESLocalSession& session)>;

    struct TOutcome {
        bool Failed = false;
        std::string Message;
    };

    /// Runs the work with the `n`-th allocation failing, or none for 0. With `needsCode`, a failed allocation must
    /// reach the caller as an engine error: the work must then take no memory of its own. With `onward`, every
    /// allocation from the `n`-th on fails.
    TOutcome Run(TKESDatabase& database, const TWork& work, std::int64_t n, bool needsCode = false,
                 bool onward = false) {
        auto& session = dynamic_cast<TKESLocalSession&>(*database.Handle());
        if (Prepare) Prepare(database);
        TOutcome outcome;
        if (n == 0) {
            test::CountAllocations();
        } else {
            onward ? test::FailAllocationsFrom(n) : test::FailAllocation(n);
        }
        try {
            work(database, session);
        } catch (const std::bad_alloc&) {
            test::HealAllocations();
            if (needsCode) ADD_FAILURE() << "a failed allocation reaches the caller without a code";
            outcome = {true, "std::bad_alloc"};
        } catch (const std::exception& error) {
            test::HealAllocations();
            outcome = {true, error.what()};
        }
        test::HealAllocations();
        return outcome;
    }

    /// For each allocation of the work that this run visits: fails it, and checks that the session, a second one and
    /// a reopen agree on a file that holds either `before` or `after`, and that the caller was told which.
    void ForEachAllocation(const std::string& file, const TContent& before, const TContent& after, int stride,
                           const TWork& work, bool needsCode = false) {
        PutFile(file);
        std::int64_t count = 0;
        {
            const auto database = Component();
            database->Open();
            Run(*database, work, 0);
            count = test::AllocationsCounted();
        }
        // The last ones come after the commit, which they must not take back.
        constexpr std::int64_t tail = 40;
        for (std::int64_t n = 1; n <= count; ++n) {
            if (n <= count - tail ? !Visits(stride) : !Visits(1)) continue;
            SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
            PutFile(file);
            auto database = Component();
            database->Open();
            auto& session = dynamic_cast<TKESLocalSession&>(*database->Handle());
            const TOutcome outcome = Run(*database, work, n, needsCode);
            if (session.InTransaction()) session.Rollback();
            ExpectNoLocks(session);
            const TContent seen = ReadContent(session);
            const auto other = Database.Connect("other");
            EXPECT_EQ(ReadContent(*other), seen) << "a second process sees another file";
            if (!outcome.Failed || SaysSaved(outcome.Message)) {
                EXPECT_EQ(seen, after) << outcome.Message;
            } else {
                EXPECT_EQ(seen, before) << outcome.Message;
            }
            EXPECT_EQ(ReadFile()[42], 2) << "the file is marked";
            database.reset();
            EXPECT_EQ(ReadContent(*other), seen);
            ExpectNoLocks(*other);
            EXPECT_EQ(CheckStorage(*other), 0) << "pages leak";
        }
    }

    void Query(TKESDatabase& database, const std::string& sql) {
        TKESQuery query(database.DatabaseName(), sql);
        query.ExecSQL();
    }

    /// Before each run of the work, outside the failures: what the work needs of the test's own.
    std::function<void(TKESDatabase&)> Prepare;
};

TEST_P(Allocation, ThatFailsNeverTakesBackACommitOnDisk) {
    for (std::size_t stepNo = 0; stepNo < Workload().size(); ++stepNo) {
        SCOPED_TRACE(Workload()[stepNo].Name);
        ForEachAllocation(Stages[stepNo].File, Stages[stepNo].Content, Stages[stepNo + 1].Content, 60,
                          [&](TKESDatabase&, TKESLocalSession& session) { Workload()[stepNo].Run(session); });
    }
}

// The datasets are made beforehand, so that the work is all the engine's and every failure must reach the caller as
// the engine's code.
TEST_P(Allocation, ThatFailsInAQueryChangesNothingOrAllOfIt) {
    const TStage& stage = Stages.back();
    std::unique_ptr<TKESQuery> select;
    std::unique_ptr<TKESTable> table;
    std::string selectText;
    Prepare = [&](TKESDatabase& database) {
        select = std::make_unique<TKESQuery>(database.DatabaseName());
        selectText = "SELECT id, title FROM games WHERE id > 10 ORDER BY title DESC";
        table = std::make_unique<TKESTable>(database.DatabaseName(), "games");
    };
    ForEachAllocation(
        stage.File, stage.Content, stage.Content, 20,
        [&](TKESDatabase&, TKESLocalSession&) {
            const platform::TScopeExit drop([&] {
                select.reset();
                table.reset();
            });
            select->SetSQL(std::move(selectText));
            select->Open();
            for (select->First(); !select->Eof(); select->Next()) {
            }
            table->Open();
            // Names short enough to take no memory of the test's own.
            table->SetIndexName("title");
            table->SetIndexFieldNames("id");
            for (table->Last(); !table->Bof(); table->Prior()) {
                (void)table->FieldByName("title").AsString();
                (void)table->FieldByName("text").AsString();
                (void)table->FieldByName("data").AsBytes();
            }
            table->Locate("id", platform::TVariant(12));
            (void)table->RecordCount();
            table->Close();
        },
        true);

    const auto updated = [&] {
        PutFile(stage.File);
        const auto database = Component();
        database->Open();
        Query(*database, "UPDATE games SET title = 'changed' WHERE id > 10");
        return ReadContent(dynamic_cast<TKESLocalSession&>(*database->Handle()));
    }();
    ASSERT_NE(updated, stage.Content);
    std::unique_ptr<TKESQuery> update;
    Prepare = [&](TKESDatabase& database) {
        update =
            std::make_unique<TKESQuery>(database.DatabaseName(), "UPDATE games SET title = 'changed' WHERE id > 10");
    };
    ForEachAllocation(
        stage.File, stage.Content, updated, 20,
        [&](TKESDatabase&, TKESLocalSession&) {
            const platform::TScopeExit drop([&] { update.reset(); });
            update->ExecSQL();
        },
        true);
}

// The dataset reads the neighbours of a deleted record after the delete is committed.
TEST_P(Allocation, ThatFailsAfterADeleteNeverSaysThatTheRecordIsStillThere) {
    const TStage& stage = Stages.back();
    const TWork work = [](TKESDatabase& database, TKESLocalSession&) {
        TKESTable table(database.DatabaseName(), "games");
        table.Open();
        table.Next();
        table.Delete();
    };
    const auto deleted = [&] {
        PutFile(stage.File);
        const auto database = Component();
        database->Open();
        work(*database, dynamic_cast<TKESLocalSession&>(*database->Handle()));
        return ReadContent(dynamic_cast<TKESLocalSession&>(*database->Handle()));
    }();
    ASSERT_NE(deleted, stage.Content);
    ForEachAllocation(stage.File, stage.Content, deleted, 20, work);
}

// Opening a table decompresses its definitions, and running out of memory there is no damage to send the user to a
// repair for.
TEST_P(Allocation, ThatFailsWhileATableIsOpenedIsNoSignOfDamage) {
    PutFile(Stages.back().File);
    std::int64_t count = 0;
    {
        const auto session = Database.Connect();
        test::CountAllocations();
        TKESLocalCursor(*session, "games").OpenTable();
        count = test::AllocationsCounted();
        test::HealAllocations();
    }
    for (std::int64_t n = 1; n <= count; ++n) {
        if (!Visits(1)) continue;
        SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << count);
        const auto session = Database.Connect();
        test::FailAllocation(n);
        try {
            TKESLocalCursor(*session, "games").OpenTable();
        } catch (const EKESException& error) {
            EXPECT_NE(error.NativeError(), 20189) << error.what();
        } catch (const std::exception&) {
        }
        test::HealAllocations();
        EXPECT_FALSE(Database.Connect("other")->RepairNeeded());
    }
}

// Memory that stays short: every allocation from the n-th on fails until the statement returns. The statements are
// prepared beforehand, so that all the work is the engine's. Whatever fails, the caller gets a code, the file holds the
// state before or is marked, no page leaks, and a row that the same session writes afterwards is still there after the
// next open, which repairs the file when it is marked.
TEST_P(Allocation, ThatStaysShortLeavesTheStateBeforeOrAMarkedFile) {
    const TStage& stage = Stages.back();
    const std::string blob = "MIMETOBIN('" + std::string(4000, 'Q') + "')";
    const struct {
        const char* name;
        std::vector<std::string> statements;
        int stride;
        /// The table that the statements change, where the row written afterwards goes.
        const char* table = "games";
    } cases[] = {
        {"insert", {"INSERT INTO games (id, title) VALUES (500, 'new')"}, 8},
        {"update", {"UPDATE games SET title = 'changed' WHERE id > 10"}, 30},
        {"delete", {"DELETE FROM games WHERE id < 8"}, 20},
        {"transaction",
         {"START TRANSACTION", "INSERT INTO notes (id, title) VALUES (600, 'a')",
          "UPDATE notes SET title = 'b' WHERE id < 3", "COMMIT"},
         20,
         "notes"},
        {"BLOB write", {"INSERT INTO games (id, title, data) VALUES (501, 'blob', " + blob + ")"}, 20},
        {"create index", {"CREATE INDEX bytitle ON games (title DESC)"}, 30},
        {"alter", {"ALTER TABLE games ADD (w INTEGER)"}, 60},
    };
    std::string later;
    /// The content of the file after the statements, none or all, and then, with `withLater`, the later row.
    const auto contentAfter = [&](const std::vector<std::string>& statements, bool withLater) {
        PutFile(stage.File);
        const auto database = Component();
        database->Open();
        for (const std::string& sql : statements) Query(*database, sql);
        if (withLater) Query(*database, later);
        return ReadContent(dynamic_cast<TKESLocalSession&>(*database->Handle()));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        later = platform::Format("INSERT INTO %s (id, title) VALUES (900, 'later')", c.table);
        const TContent before[] = {stage.Content, contentAfter({}, true)};
        const TContent after[] = {contentAfter(c.statements, false), contentAfter(c.statements, true)};
        ASSERT_NE(after[0], before[0]);
        std::vector<std::unique_ptr<TKESQuery>> queries;
        Prepare = [&](TKESDatabase& database) {
            queries.clear();
            for (const std::string& sql : c.statements) {
                queries.push_back(std::make_unique<TKESQuery>(database.DatabaseName(), sql));
            }
        };
        const TWork work = [&](TKESDatabase&, TKESLocalSession&) {
            for (const auto& query : queries) query->ExecSQL();
        };
        PutFile(stage.File);
        std::int64_t count = 0;
        {
            const auto database = Component();
            database->Open();
            Run(*database, work, 0);
            count = test::AllocationsCounted();
        }
        for (std::int64_t n = 1; n <= count; ++n) {
            if (!Visits(c.stride)) continue;
            SCOPED_TRACE(testing::Message() << "allocations from " << n << " of " << count);
            PutFile(stage.File);
            auto database = Component();
            database->Open();
            auto& session = dynamic_cast<TKESLocalSession&>(*database->Handle());
            const TOutcome outcome = Run(*database, work, n, true, true);
            queries.clear();
            if (session.InTransaction()) platform::Quietly([&] { session.Rollback(); });
            // The session goes on, or is stopped as a marked file stops it.
            bool wroteLater = true;
            try {
                Query(*database, later);
            } catch (const EKESException& error) {
                EXPECT_EQ(error.NativeError(), 20302) << error.what();
                wroteLater = false;
            }
            const bool isMarked = ReadFile()[42] != 2;
            database.reset();
            if (Database.Connect()->RepairNeeded()) {
                EXPECT_TRUE(isMarked || !wroteLater) << outcome.Message;
                Component()->RepairDatabase();
            } else {
                EXPECT_TRUE(wroteLater) << "the session is stopped, and the file is whole";
            }
            const auto reopened = Database.Connect();
            ASSERT_FALSE(reopened->RepairNeeded());
            const TContent found = ReadContent(*reopened);
            const bool isDone = !outcome.Failed || SaysSaved(outcome.Message);
            if (isMarked) {
                EXPECT_TRUE(found == before[wroteLater] || found == after[wroteLater]) << outcome.Message;
            } else {
                EXPECT_EQ(found, isDone ? after[wroteLater] : before[wroteLater]) << outcome.Message;
            }
            EXPECT_EQ(CheckStorage(*reopened), 0) << "pages leak";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, Allocation, BothKindsOfFile, NameOfStorage);

// A last block whose data gives far more than its header says, under a block size as large as a column may have.
TEST(BlobDecoding, TakesNoMoreMemoryThanTheBlockSaysItHolds) {
    constexpr std::int32_t statedSize = 100;
    const platform::TByteVector bomb = CompressBuffer(acaBZIP, 9, platform::TByteVector(8 << 20)).value();
    platform::TByteVector bytes(20);
    platform::Store<std::int32_t>(bytes, 0, static_cast<std::int32_t>(bomb.size()));
    platform::Store<std::int32_t>(bytes, 4, statedSize);
    platform::Store<std::int64_t>(bytes, 12, static_cast<std::int64_t>(bomb.size()) + 20);
    bytes.insert(bytes.end(), bomb.begin(), bomb.end());
    platform::TMemoryStream store(bytes);
    const TKESBLOBDescriptor descriptor{.BlockSize = 2'000'000'000,
                                        .NumBlocks = 1,
                                        .UncompressedSize = statedSize,
                                        .CompressionAlgorithm = acaBZIP,
                                        .CompressionMode = 9};
    test::RefuseBlocksAbove(1 << 20);
    const platform::TScopeExit heal([] { test::HealAllocations(); });
    try {
        TKESCompressedBLOBStream(store, descriptor, TKESBLOBStart::Open).ReadAll();
        ADD_FAILURE() << "the bomb is read";
    } catch (const EKESException& error) {
        EXPECT_EQ(error.NativeError(), 10087) << error.what();
    }
}

}  // namespace
}  // namespace kes
