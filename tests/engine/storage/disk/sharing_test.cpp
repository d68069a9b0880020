#include <signal.h>

#include "tests/engine/storage/test_database.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/forked_process.hpp"
#include "tests/support/storage_checker.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {
namespace {

using test::TForkedProcess;
constexpr auto Posted = TKESRecordError::None;

/// An encrypted multi-user file with a table "t" of a key and a name. Waiting for a lock takes no time.
class Sharing : public testing::Test {
protected:
    Sharing() {
        Defs.FieldDefs.AddField("id", aftAutoInc);
        Defs.FieldDefs.AddField("name", aftString, 10);
        AddPrimaryKey(Defs, {{"id"}});
        const auto session = Database.Connect();
        TKESLocalCursor(*session, "t").CreateTable(Defs);
        Add(*OpenCursor(*session), "a b c");
    }

    static void Add(TKESCursor& cursor, std::string_view names) {
        for (const std::string& name : platform::Split(names, ' ')) ASSERT_EQ(Insert(cursor, {{}, Text(name)}), Posted);
    }
    static void Rename(TKESCursor& cursor, int recNo, std::string_view name) {
        Goto(cursor, recNo);
        ASSERT_EQ(cursor.InternalEdit(), Posted);
        cursor.SetFieldValue(Text(name), 1);
        ASSERT_EQ(cursor.InternalPost(false), Posted);
    }

    test::TFakeClock Clock;
    test::TFaultyFileSystem Files;
    TTestDatabase Database{TTestStorage::SharedEncryptedFile};
    TKESTableDefs Defs;
};

TEST_F(Sharing, TwoProcessesSeeEachOthersCommitsAndNothingElse) {
    TForkedProcess child([&](TForkedProcess& parent) {
        const auto session = Database.Connect();
        const auto cursor = OpenCursor(*session);
        session->StartTransaction();
        Add(*cursor, "d");
        Rename(*cursor, 1, "A");
        parent.Yield();
        session->Commit(false);
        parent.Yield();
        EXPECT_EQ(ColumnOf(*cursor, 1), "A b c d e");
        session->StartTransaction();
        Add(*cursor, "lost");
        parent.Yield();
        if (!HasFailure()) raise(SIGKILL);
    });
    ASSERT_TRUE(child.Await());
    const auto session = Database.Connect();
    const auto cursor = OpenCursor(*session);
    EXPECT_EQ(session->GetDBFileConnectionsCount(), 2);
    EXPECT_EQ(ColumnOf(*cursor, 1), "a b c");
    EXPECT_EQ(Insert(*cursor, {}), TKESRecordError::TableLocked);

    ASSERT_TRUE(child.Yield());
    Add(*cursor, "e");
    EXPECT_EQ(ColumnOf(*cursor, 1), "A b c d e");

    ASSERT_TRUE(child.Yield());
    child.Signal();
    EXPECT_EQ(child.Finish(), 128 + SIGKILL);
    Add(*cursor, "f");
    EXPECT_EQ(ColumnOf(*cursor, 0), "1 2 3 4 5 6");
    EXPECT_EQ(session->GetDBFileConnectionsCount(), 1);
    test::CheckIndexes(*cursor);
}

TEST_F(Sharing, AWalkInBatchesMeetsWhatAnotherProcessCommitsBetweenThem) {
    TForkedProcess child([&](TForkedProcess& parent) {
        const auto session = Database.Connect();
        const auto cursor = OpenCursor(*session);
        ASSERT_TRUE(parent.Await());
        Rename(*cursor, 2, "B");
        Add(*cursor, "d");
        parent.Signal();
    });
    const auto session = Database.Connect();
    const auto cursor = OpenCursor(*session);
    const auto nameOf = [&](platform::TBytes record) {
        TKESVariant value;
        cursor->GetFieldValue(value, 1, TKESFieldAccess::Visible, record);
        return value.AsString();
    };
    TKESRecordsView records;
    cursor->InternalFirst();
    ASSERT_EQ(cursor->GetNextRecords(1, records), grrOK);
    EXPECT_EQ(nameOf(records.Record(0)), "a");

    ASSERT_TRUE(child.Yield());
    std::string rest;
    for (TKESGetRecordResult result = grrOK; result == grrOK;) {
        result = cursor->GetNextRecords(2, records);
        for (std::size_t i = 0; i < records.Count(); ++i) rest += nameOf(records.Record(i));
    }
    EXPECT_EQ(rest, "Bcd");
    EXPECT_EQ(child.Finish(), 0);
}

TEST_F(Sharing, TwoProcessesThatCollideOnARecordAreToldHow) {
    TForkedProcess child([&](TForkedProcess& parent) {
        parent.Await();
        const auto session = Database.Connect();
        const auto cursor = OpenCursor(*session);
        Rename(*cursor, 1, "A");
        Goto(*cursor, 2);
        EXPECT_EQ(cursor->InternalDelete(), Posted);
        Goto(*cursor, 2);
        EXPECT_EQ(cursor->InternalEdit(), Posted);
        parent.Yield();
        cursor->InternalCancel();
    });
    const auto session = Database.Connect();
    std::unique_ptr<TKESLocalCursor> on[3];
    for (int i = 0; i < 3; ++i) Goto(*(on[i] = OpenCursor(*session)), i + 1);

    ASSERT_TRUE(child.Yield());
    EXPECT_EQ(on[0]->InternalEdit(), TKESRecordError::UpdateRecordModified);
    EXPECT_EQ(on[0]->InternalDelete(), TKESRecordError::DeleteRecordModified);
    EXPECT_EQ(on[1]->InternalEdit(), TKESRecordError::UpdateRecordDeleted);
    EXPECT_EQ(on[1]->InternalDelete(), TKESRecordError::DeleteRecordDeleted);
    EXPECT_EQ(on[2]->InternalEdit(), TKESRecordError::RecordLocked);
    EXPECT_EQ(on[2]->InternalDelete(), TKESRecordError::RecordLocked);
    Rename(*on[0], 1, "mine");

    child.Signal();
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(on[2]->InternalDelete(), Posted);
    EXPECT_EQ(ColumnOf(*on[0], 1), "mine");
}

TEST_F(Sharing, CommitWaitsForAReaderAndCanBeRepeated) {
    const auto writer = Database.Connect("writer");
    const auto reader = Database.Connect("reader");
    const auto reading = OpenCursor(*reader);
    writer->StartTransaction();
    Add(*OpenCursor(*writer), "d");

    ASSERT_TRUE(reading->LockTable(ltS, {}));
    EXPECT_KES_ERROR(20233, writer->Commit(false));
    EXPECT_EQ(ColumnOf(*reading, 1), "a b c");
    reading->UnlockTable(ltS);
    writer->Commit(false);
    EXPECT_EQ(ColumnOf(*reading, 1), "a b c d");
}

TEST_F(Sharing, CachedPagesAndDefinitionsDoNotOutliveChangesOfOthers) {
    const auto session = Database.Connect("first");
    const auto other = Database.Connect("second");
    EXPECT_EQ(ColumnOf(*OpenCursor(*session), 1), "a b c");

    // The same counters, and the same pages.
    TKESLocalCursor(*other, "t").EmptyTable();
    Add(*OpenCursor(*other), "d e f");
    EXPECT_EQ(ColumnOf(*OpenCursor(*session), 1), "d e f");

    OpenCursor(*other)->AddIndex(IndexOn("name", {{.FieldName = "name", .Descending = true}}));
    Add(*OpenCursor(*session), "g");
    test::CheckIndexes(*OpenCursor(*other));

    TKESLocalCursor(*other, "t").RenameTable("u");
    EXPECT_KES_ERROR(30396, OpenCursor(*session));
    TKESLocalCursor(*session, "v").CreateTable(Defs);
    TKESLocalCursor(*other, "u").DeleteTable();
    TKESLocalCursor(*other, "t").CreateTable(Defs);
    Add(*OpenCursor(*other), "h");
    EXPECT_EQ(ColumnOf(*OpenCursor(*session), 1), "h");
    EXPECT_EQ(session->GetTablesList(), (std::vector<std::string>{"v", "t"}));
    EXPECT_EQ(test::CheckPageOwnership(*session), 0);
}

// Another process that empties a table and fills it again can leave its counters as they were, and then only the stamp
// of the counters' page tells that the records are others: the first process must not find a record number where its
// index was before.
TEST_F(Sharing, RecordNumbersFollowATableThatAnotherProcessRefilledToTheSameCounters) {
    const auto session = Database.Connect("first");
    const auto other = Database.Connect("second");
    constexpr int Count = 600;
    const auto name = [](int number) { return std::to_string(10000 + number); };
    const auto openByName = [](TKESLocalSession& s) {
        auto cursor = OpenCursor(s);
        cursor->SetIndexName("name");
        return cursor;
    };
    TKESLocalCursor(*session, "t").EmptyTable();
    OpenCursor(*session)->AddIndex(IndexOn("name", {{.FieldName = "name"}}));
    {
        const auto cursor = OpenCursor(*session);
        for (int number = 0; number < Count; ++number) ASSERT_EQ(Insert(*cursor, {{}, Text(name(number))}), Posted);
    }
    {
        const auto cursor = openByName(*session);
        Goto(*cursor, Count - 10);
        EXPECT_EQ(ValueOf(*cursor, 1).AsString(), name(Count - 11));
    }

    TKESLocalCursor(*other, "t").EmptyTable();
    {
        // From the other end, so that the leaves of the index split elsewhere.
        const auto cursor = OpenCursor(*other);
        for (int number = Count; number-- > 0;) ASSERT_EQ(Insert(*cursor, {{}, Text(name(2 * number))}), Posted);
    }
    const auto cursor = openByName(*session);
    Goto(*cursor, Count - 10);
    EXPECT_EQ(ValueOf(*cursor, 1).AsString(), name(2 * (Count - 11)));
}

TEST_F(Sharing, StructureIsNotChangedUnderAnotherUser) {
    const auto session = Database.Connect("first");
    const auto other = Database.Connect("second");
    auto cursor = OpenCursor(*session);
    TKESLocalCursor outsider(*other, "t");
    EXPECT_KES_ERROR(20208, outsider.DeleteTable());
    EXPECT_KES_ERROR(20208, outsider.EmptyTable());
    EXPECT_KES_ERROR(20208, outsider.RenameTable("u"));
    EXPECT_KES_ERROR(20242, TKESLocalCursor(*session, "t").EmptyTable());
    EXPECT_EQ(ColumnOf(*cursor, 1), "a b c");

    cursor = std::make_unique<TKESLocalCursor>(*session, "t", TKESCursorOptions{.Exclusive = true});
    cursor->OpenTable();
    EXPECT_KES_ERROR(20209, OpenCursor(*other));

    session->StartTransaction();
    cursor->EmptyTable();
    cursor = OpenCursor(*other);
    EXPECT_EQ(ColumnOf(*cursor, 1), "a b c");
    EXPECT_EQ(Insert(*cursor, {}), TKESRecordError::TableLocked) << "its pages are about to be freed";
    session->Commit(false);
    EXPECT_EQ(cursor->RecordCount(), 0);
}

TEST_F(Sharing, SessionThatLeavesHandsNothingDownToTheNextInItsSlot) {
    const auto keeper = Database.Connect();
    auto session = Database.Connect();
    const TSessionID slot = session->SessionID();
    session->StartTransaction();
    Add(*OpenCursor(*session), "lost");
    OpenCursor(*session)->LockTable(ltS, {});
    session.reset();

    session = Database.Connect();
    ASSERT_EQ(session->SessionID(), slot);
    Add(*OpenCursor(*keeper), "d");
    Add(*OpenCursor(*session), "e");
    EXPECT_EQ(ColumnOf(*OpenCursor(*keeper), 1), "a b c d e");
}

TEST_F(Sharing, ModesOfOpeningGetInEachOthersWay) {
    const auto connect = [&](const char* name, bool multiUser, bool exclusive = false) {
        Database.Settings.MultiUser = multiUser;
        Database.Settings.Exclusive = exclusive;
        return Database.Connect(name);
    };
    auto first = connect("first", true);
    EXPECT_KES_ERROR(20235, connect("first", false));
    EXPECT_KES_ERROR(30364, connect("second", true, true));
    {
        const auto single = connect("second", false);
        EXPECT_TRUE(single->Settings().ReadOnly);
        EXPECT_EQ(ColumnOf(*OpenCursor(*single), 1), "a b c");
        EXPECT_KES_ERROR(10462, TKESLocalCursor(*single, "t").DeleteTable());
    }

    first.reset();
    first = connect("first", false);
    EXPECT_FALSE(first->Settings().ReadOnly);
    EXPECT_KES_ERROR(20094, connect("second", true));
    EXPECT_TRUE(connect("second", false)->Settings().ReadOnly);

    first.reset();
    first = connect("first", true, true);
    EXPECT_KES_ERROR(30364, connect("second", true));
    EXPECT_KES_ERROR(30361, TKESDiskDatabaseData::CreateDatabase(Database.Settings));

    first.reset();
    std::filesystem::permissions(Database.Settings.DatabaseFileName, std::filesystem::perms::owner_read);
    first = connect("first", true);
    EXPECT_TRUE(first->Settings().ReadOnly);
    EXPECT_FALSE(first->Settings().MultiUser);
}

TEST_F(Sharing, ReadsTheFileOnlyToLearnWhatOthersMayHaveDone) {
    const auto session = Database.Connect();
    const auto cursor = OpenCursor(*session);
    cursor->SetIndexName("pk");
    Add(*cursor, "d");
    int reads = 0;
    Files.BeforeOperation = [&](test::TFileOperation operation, const auto&) {
        reads += operation == test::TFileOperation::Read;
    };

    Add(*cursor, "e");
    EXPECT_EQ(std::exchange(reads, 0), 2) << "the state of the counters' page, and the file header";
    cursor->InternalFirst();
    cursor->GetRecordBuffer(grmNext);
    EXPECT_EQ(std::exchange(reads, 0), 1);
    cursor->LockTable(ltS, {});
    EXPECT_EQ(ColumnOf(*cursor, 1), "a b c d e");
    EXPECT_EQ(reads, 1);
    Files.Heal();
}

TEST_F(Sharing, TrustsThePagesThatItsCommitMadeUntilAnotherChangesThem) {
    const auto session = Database.Connect("first");
    const auto other = Database.Connect("second");
    const auto cursor = OpenCursor(*session);
    std::string names;
    for (int i = 0; i < 1000; ++i) names += " n" + std::to_string(i);
    session->StartTransaction();
    Add(*cursor, names.substr(1));
    session->Commit(false);
    int reads = 0;
    Files.BeforeOperation = [&](test::TFileOperation operation, const auto&) {
        reads += operation == test::TFileOperation::Read;
    };

    ASSERT_TRUE(cursor->LockTable(ltS, {}));
    EXPECT_EQ(ColumnOf(*cursor, 1), "a b c" + names);
    EXPECT_EQ(std::exchange(reads, 0), 1) << "the state of the counters' page";
    cursor->UnlockTable(ltS);
    Files.Heal();

    Rename(*OpenCursor(*other), 1003, "last");
    EXPECT_EQ(ColumnOf(*cursor, 1), "a b c" + names.substr(0, names.size() - 5) + " last");
}

}  // namespace
}  // namespace kes
