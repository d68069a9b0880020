#include "engine/storage/local/local_cursor.hpp"

#include "engine/foundation/memory_manager.hpp"
#include "platform/system/available_memory.hpp"
#include "tests/engine/storage/comparisons.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/faulty_file_system.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {
namespace {

using enum TKESRecordError;

TKESTableDefs NumbersAndNames() {
    TKESTableDefs defs;
    defs.FieldDefs.AddField("n", aftInteger);
    defs.FieldDefs.AddField("name", aftString, 10);
    return defs;
}

class LocalCursor : public testing::TestWithParam<TTestStorage> {
protected:
    TKESLocalCursor& Create(const TKESTableDefs& defs, const std::string& tableName = "t") {
        FCursor.reset();
        TKESLocalCursor(*FSession, tableName).CreateTable(defs);
        FCursor = OpenCursor(*FSession, tableName);
        return *FCursor;
    }

    TKESLocalCursor& CreateWith(std::initializer_list<std::optional<int>> numbers) {
        Create(NumbersAndNames());
        for (const auto number : numbers) EXPECT_EQ(Insert(*FCursor, {Number(number)}), None);
        return *FCursor;
    }

    void ExpectViolation(int code, const std::vector<TKESVariant>& values) {
        EXPECT_EQ(Insert(*FCursor, values), ConstraintViolated);
        EXPECT_TRUE(FCursor->ErrorMessage().ends_with(std::to_string(code))) << FCursor->ErrorMessage();
    }

    TTestDatabase FDatabase{GetParam()};
    std::unique_ptr<TKESLocalSession> FSession = FDatabase.Connect();
    std::unique_ptr<TKESLocalCursor> FCursor;
};

INSTANTIATE_TEST_SUITE_P(, LocalCursor,
                         testing::Values(TTestStorage::PlainFile, TTestStorage::SharedEncryptedFile,
                                         TTestStorage::Memory),
                         NameOfStorage);

TEST_P(LocalCursor, CreatesEmptiesRenamesAndDeletesTables) {
    CreateWith({1, 2});
    TKESLocalCursor table(*FSession, "T");
    EXPECT_KES_ERROR(20017, table.DeleteTable());
    EXPECT_KES_ERROR(FDatabase.IsFile() ? 20242 : 10150, table.RenameTable("u"));
    FCursor.reset();

    TKESLocalCursor(*FSession, "other").CreateTable(NumbersAndNames());
    EXPECT_KES_ERROR(30451, table.RenameTable("OTHER"));
    EXPECT_KES_ERROR(30452, table.RenameTable("T"));
    table.RenameTable("u");
    table.RenameTable("U");
    EXPECT_EQ(FSession->GetTablesList(), (std::vector<std::string>{"U", "other"}));
    EXPECT_EQ(ColumnOf(*OpenCursor(*FSession, "u")), "1 2");
    EXPECT_EQ(FSession->GetTablesList()[0], FDatabase.IsFile() ? "U" : "u");

    table.EmptyTable();
    EXPECT_EQ(OpenCursor(*FSession, "u")->RecordCount(), 0);
    table.DeleteTable();
    EXPECT_KES_ERROR(20132, table.DeleteTable());
    EXPECT_KES_ERROR(20133, table.EmptyTable());
    EXPECT_KES_ERROR(20134, table.RenameTable("v"));
    EXPECT_KES_ERROR(FDatabase.IsFile() ? 30396 : 10028, table.OpenTable());
    EXPECT_KES_ERROR(10260, table.RecordCount());
    EXPECT_EQ(FSession->GetTablesList(), std::vector<std::string>{"other"});
}

TEST_P(LocalCursor, OnlySoundDefinitionsReplaceATable) {
    CreateWith({1});
    FCursor.reset();
    const std::pair<int, void (*)(TKESTableDefs&)> faults[] = {
        {FDatabase.IsFile() ? 20128 : 10025, [](TKESTableDefs& defs) { defs.FieldDefs.Clear(); }},
        {10424, [](TKESTableDefs& defs) { defs.FieldDefs.AddField("NAME", aftByte); }},
        {10421, [](TKESTableDefs& defs) { defs.FieldDefs.AddField("b", aftBlob).BLOBBlockSize = 0; }},
        {30040, [](TKESTableDefs& defs) { defs.ConstraintDefs.AddCreated().ConstraintType = ctFK; }},
        {30027, [](TKESTableDefs& defs) { defs.ConstraintDefs.AddNotNull("missing"); }},
        {30331, [](TKESTableDefs& defs) { AddPrimaryKey(defs, {{"missing"}}); }},
    };
    for (const auto& [code, spoil] : faults) {
        TKESTableDefs defs = NumbersAndNames();
        spoil(defs);
        EXPECT_KES_ERROR(code, TKESLocalCursor(*FSession, "t").CreateTable(defs));
    }
    EXPECT_EQ(ColumnOf(*OpenCursor(*FSession)), "1");
    EXPECT_EQ(Create(NumbersAndNames()).RecordCount(), 0);
}

TEST_P(LocalCursor, ConstraintsRefuseARecordUntilItIsCorrected) {
    TKESTableDefs defs = NumbersAndNames();
    defs.FieldDefs.AddField("level", aftInteger).DefaultValue = Number(5);
    AddPrimaryKey(defs, {{"n"}, {"name"}});
    defs.ConstraintDefs.AddNotNull("level");
    TKESConstraintDef& check = defs.ConstraintDefs.AddCheck("level");
    check.MinValue = Number(1);
    check.MaxValue = Number(10);
    TKESLocalCursor& cursor = Create(defs);

    EXPECT_EQ(Insert(cursor, {Number(1)}), None);
    EXPECT_EQ(Insert(cursor, {Number(2), Text("a"), Number(1)}), None);
    ExpectViolation(30319, {Number(1)});
    ExpectViolation(30330, {});
    EXPECT_TRUE(
        cursor.ErrorMessage().starts_with("Constraint 'C_PK$n$name' violated. Value in field 'n,name' cannot be null"));
    ExpectViolation(30026, {Number(3), Text("a"), Number({})});
    EXPECT_TRUE(cursor.ErrorMessage().starts_with("Constraint '$C_NotNull$t$level' violated"));
    ExpectViolation(30029, {Number(3), Text("a"), Number(0)});
    ExpectViolation(30030, {Number(3), Text("a"), Number(11)});
    EXPECT_FALSE(cursor.CheckConstraints(true));

    cursor.SetFieldValue(Number(10), 2);
    EXPECT_EQ(cursor.InternalPost(true), None);
    EXPECT_EQ(cursor.CurrentRecordBuffer().back(), std::byte{BookmarkInserted});
    EXPECT_EQ(ColumnOf(cursor, 2), "5 1 10");
}

TEST_P(LocalCursor, AutoIncrementCountsWithinItsBoundsAndItsWidth) {
    const struct {
        TKESAdvancedFieldType Type;
        std::int64_t Initial, Increment, Max;
        bool Cycled;
        std::vector<std::optional<int>> Given;
        const char* Stored;
    } cases[] = {
        {aftAutoInc, 10, 5, 20, false, {{}, {}, {}, {}}, "15 20"},
        {aftAutoInc, 10, 5, 20, true, {{}, {}, {}, {}}, "15 20 1 6"},
        {aftAutoInc, 0, 0, 0, false, {{}, 100, 5, -1, {}}, "1 100 5 -1 101"},
        {aftAutoIncByte, 254, 1, 0, false, {{}, {}}, "255"},
        {aftAutoIncShortint, 126, 1, 0, true, {{}, {}}, "127 1"},
        {aftAutoIncLargeint, INT64_MAX - 1, 1, 0, false, {{}, {}}, "9223372036854775807"},
    };
    for (const auto& c : cases) {
        TKESTableDefs defs;
        TKESFieldDef& field = defs.FieldDefs.AddField("id", c.Type);
        field.AutoincInitialValue = c.Initial;
        field.AutoincIncrement = c.Increment;
        field.AutoincMinValue = 1;
        field.AutoincMaxValue = c.Max;
        field.AutoincCycled = c.Cycled;
        TKESLocalCursor& cursor = Create(defs);
        for (const auto given : c.Given) {
            if (Insert(cursor, {Number(given)}) == None) continue;
            EXPECT_TRUE(cursor.ErrorMessage().ends_with("20160")) << cursor.ErrorMessage();
        }
        EXPECT_EQ(ColumnOf(cursor), c.Stored);
        EXPECT_EQ(cursor.LastAutoincValue(0), ValueOf(cursor, 0).AsInt64());
    }
}

TEST_P(LocalCursor, AUniqueIndexIsAddedOnlyOverRecordsThatFitIt) {
    TKESLocalCursor& cursor = CreateWith({3, std::nullopt, 1, 3});
    TKESIndexDef index = IndexOn("u", {{"n"}});
    index.Primary = true;
    EXPECT_KES_ERROR(30330, cursor.AddIndex(index));
    index.Primary = false;
    index.Unique = true;
    EXPECT_KES_ERROR(30320, cursor.AddIndex(index));
    const std::int64_t allocated = MemoryManager.TotalMemAllocated();
    EXPECT_KES_ERROR(30320, cursor.AddIndex(index));
    EXPECT_LE(MemoryManager.TotalMemAllocated(), allocated);
    EXPECT_KES_ERROR(20043, cursor.AddIndex(IndexOn("u", {{"missing"}})));
    EXPECT_TRUE(cursor.IndexDefs().IsEmpty());
    EXPECT_TRUE(cursor.ConstraintDefs().IsEmpty());

    Goto(cursor, 4);
    cursor.InternalDelete();
    cursor.AddIndex(index);
    EXPECT_KES_ERROR(20022, cursor.AddIndex(index));
    ExpectViolation(30320, {Number(1)});
    const auto ordered = OpenCursor(*FSession);
    ordered->SetIndexName("U");
    EXPECT_EQ(ColumnOf(*ordered), "- 1 3");

    cursor.DeleteIndex("u");
    EXPECT_KES_ERROR(20021, cursor.DeleteIndex("u"));
    EXPECT_EQ(Insert(cursor, {Number(1)}), None);
    EXPECT_EQ(ColumnOf(*ordered), "3 - 1 1");
}

TEST_P(LocalCursor, RenamingAFieldKeepsItsIndexesAndConstraints) {
    TKESTableDefs defs = NumbersAndNames();
    AddPrimaryKey(defs, {{"N"}});
    Create(defs).RenameField("n", "číslo");
    EXPECT_KES_ERROR(30343, FCursor->RenameField("n", "x"));
    EXPECT_KES_ERROR(30344, FCursor->RenameField("name", "NAME"));
    FCursor.reset();
    FSession.reset();

    FSession = FDatabase.Connect();
    FCursor = OpenCursor(*FSession);
    EXPECT_TRUE(FCursor->IndexExists({{"ČÍSLO"}}));
    EXPECT_EQ(FCursor->ConstraintDefs()[0].Columns[0].ColumnName, "číslo");
    Insert(*FCursor, {Number(1)});
    ExpectViolation(30319, {Number(1)});
}

TEST_P(LocalCursor, NamesThatTheCodePageCannotHoldAreRefusedAsWritten) {
    Create(NumbersAndNames());
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Жук", [&] { FCursor->RenameField("name", "Жук"); }},
        {"日本", [&] { FCursor->AddIndex(IndexOn("日本", {{"n"}})); }},
        {"中国",
         [&] {
             TKESTableDefs defs = NumbersAndNames();
             defs.FieldDefs.AddField("中国", aftInteger);
             defs.FieldDefs.AddField("日本", aftInteger);
             TKESLocalCursor(*FSession, "u").CreateTable(defs);
         }},
        {"Жук",
         [&] {
             TKESTableDefs defs = NumbersAndNames();
             defs.IndexDefs.Add(IndexOn("Жук", {{"n"}}));
             TKESLocalCursor(*FSession, "u").CreateTable(defs);
         }},
    };
    for (const auto& [name, action] : cases) {
        try {
            action();
            ADD_FAILURE() << name << " was taken";
        } catch (const EKESException& error) {
            EXPECT_EQ(error.NativeError(), 30395) << error.what();
            EXPECT_NE(std::string_view(error.what()).find(name), std::string_view::npos) << error.what();
        }
    }
    EXPECT_EQ(FSession->GetTablesList(), std::vector<std::string>{"t"});
    EXPECT_EQ(FCursor->FieldDefs()[1].Name, "name");
    EXPECT_TRUE(FCursor->IndexDefs().IsEmpty());
}

TEST_P(LocalCursor, AProjectionRenumbersAndRenamesTheFields) {
    TKESLocalCursor& cursor = CreateWith({2, 1});
    EXPECT_KES_ERROR(10322, cursor.ApplyProjection({}));
    EXPECT_KES_ERROR(10323, cursor.ApplyProjection({{"missing"}}));
    cursor.ApplyProjection({{"name", "x"}, {"name"}, {"n", "X"}});
    EXPECT_EQ(cursor.VisibleFieldDefs()[2].Name, "X_1");

    const TKESFoundIndex index = cursor.FindOrCreateIndex({{"x_1"}});
    EXPECT_TRUE(index.IsCreated);
    EXPECT_FALSE(cursor.FindOrCreateIndex({{"n"}}).IsCreated);
    cursor.SetIndexName(index.Name);
    EXPECT_EQ(ColumnOf(cursor, 2), "1 2");

    TKESVariant value;
    EXPECT_KES_ERROR(10317, cursor.GetFieldValue(value, -1));
    EXPECT_KES_ERROR(20191, cursor.GetFieldValue(value, 2, TKESFieldAccess::Direct));
    EXPECT_KES_ERROR(20193, cursor.SetFieldValue(value, 3));
}

TEST_P(LocalCursor, ChangesOfAnotherCursorComeToLight) {
    TKESLocalCursor& cursor = CreateWith({1, 2, 3});
    cursor.SetIndexName(cursor.FindOrCreateIndex({{"n"}}).Name);
    const auto other = OpenCursor(*FSession);
    Goto(cursor, 2);
    Goto(*other, 2);
    other->InternalEdit();
    other->SetFieldValue(Text("new"), 1);
    ASSERT_EQ(other->InternalPost(false), None);

    const auto update = [&] {
        const TKESRecordError atEdit = cursor.InternalEdit();
        return atEdit != None ? atEdit : cursor.InternalPost(false);
    };
    EXPECT_EQ(update(), UpdateRecordModified);
    EXPECT_EQ(cursor.InternalDelete(), DeleteRecordModified);
    ASSERT_EQ(other->InternalDelete(), None);
    EXPECT_EQ(update(), UpdateRecordDeleted);
    EXPECT_EQ(cursor.InternalDelete(), DeleteRecordDeleted);

    EXPECT_EQ(cursor.GetRecordBuffer(grmCurrent), grrError);
    EXPECT_EQ(cursor.GetRecNo(), -1);
    ASSERT_EQ(cursor.GetRecordBuffer(grmNext), grrOK);
    EXPECT_EQ(ValueOf(cursor, 0).AsInteger(), 3);
}

TEST_P(LocalCursor, AWalkInStorageOrderMeetsWhatAnotherCursorChangesAhead) {
    TKESLocalCursor& cursor = CreateWith({1, 2, 3, 4});
    const auto other = OpenCursor(*FSession);
    cursor.InternalFirst();
    ASSERT_EQ(cursor.GetRecordBuffer(grmNext), grrOK);

    Goto(*other, 2);
    other->InternalEdit();
    other->SetFieldValue(Text("new"), 1);
    ASSERT_EQ(other->InternalPost(false), None);
    Goto(*other, 3);
    ASSERT_EQ(other->InternalDelete(), None);
    ASSERT_EQ(Insert(*other, {Number(5)}), None);

    std::string rest;
    while (cursor.GetRecordBuffer(grmNext) == grrOK) {
        rest += (rest.empty() ? "" : " ") + ValueOf(cursor, 0).AsString() + ValueOf(cursor, 1).AsString();
    }
    std::string fresh;
    for (other->InternalFirst(); other->GetRecordBuffer(grmNext) == grrOK;) {
        if (ValueOf(*other, 0).AsInteger() == 1) continue;
        fresh += (fresh.empty() ? "" : " ") + ValueOf(*other, 0).AsString() + ValueOf(*other, 1).AsString();
    }
    EXPECT_EQ(rest, fresh);
    EXPECT_NE(rest.find("2new"), std::string::npos) << rest;
}

TEST_P(LocalCursor, ABatchHoldsWhatSingleStepsWouldRead) {
    TKESLocalCursor& cursor = CreateWith({5, 3, std::nullopt, 4, 1, 2, 6});
    const auto other = OpenCursor(*FSession);
    for (const bool byIndex : {false, true}) {
        if (byIndex) cursor.SetIndexName(cursor.FindOrCreateIndex({{"n"}}).Name);
        other->SetIndexName(cursor.IndexName());

        std::vector<TKESPageItemID> expected;
        for (other->InternalFirst(); other->GetRecordBuffer(grmNext) == grrOK;)
            expected.push_back(other->CurrentRecordID);

        std::vector<TKESPageItemID> read;
        TKESGetRecordResult result = grrOK;
        for (cursor.InternalFirst(); result == grrOK;) {
            TKESRecordsView records;
            result = cursor.GetNextRecords(3, records);
            EXPECT_LE(records.Count(), 3U);
            read.insert(read.end(), records.RecordIDs.begin(), records.RecordIDs.end());
            if (records.Count() > 0) {
                EXPECT_EQ(cursor.CurrentRecordID, read.back());
                EXPECT_TRUE(std::ranges::equal(records.Record(records.Count() - 1),
                                               cursor.CurrentRecordBuffer().first(records.RecordSize)));
            }
        }
        EXPECT_EQ(result, grrEOF);
        EXPECT_EQ(read, expected) << byIndex;
    }
}

TEST_P(LocalCursor, AWalkInBatchesMeetsWhatIsChangedBetweenThem) {
    const auto textOf = [](TKESCursor& cursor, platform::TBytes record) {
        std::string text;
        for (const int fieldNo : {0, 1}) {
            TKESVariant value;
            cursor.GetFieldValue(value, fieldNo, TKESFieldAccess::Visible, record);
            text += value.IsNull() ? "" : value.AsString();
        }
        return text;
    };
    // Another cursor of the session, or another session, changes the records ahead of the walk after its first read.
    for (const bool byOtherSession : {false, true}) {
        for (const bool byIndex : {false, true}) {
            TKESLocalCursor& cursor = CreateWith({1, 2, 3, 4, 5});
            if (byIndex) cursor.SetIndexName(cursor.FindOrCreateIndex({{"n"}}).Name);
            const auto otherSession = byOtherSession ? FDatabase.Connect() : nullptr;
            const auto other = OpenCursor(byOtherSession ? *otherSession : *FSession);

            TKESRecordsView records;
            cursor.InternalFirst();
            ASSERT_EQ(cursor.GetNextRecords(1, records), grrOK);
            ASSERT_EQ(textOf(cursor, records.Record(0)), "1");
            Goto(*other, 2);
            ASSERT_EQ(other->InternalEdit(), None);
            other->SetFieldValue(Text("new"), 1);
            ASSERT_EQ(other->InternalPost(false), None);
            Goto(*other, 3);
            ASSERT_EQ(other->InternalDelete(), None);
            ASSERT_EQ(Insert(*other, {Number(6)}), None);

            std::vector<std::string> rest;
            for (TKESGetRecordResult result = grrOK; result == grrOK;) {
                result = cursor.GetNextRecords(2, records);
                for (std::size_t i = 0; i < records.Count(); ++i) rest.push_back(textOf(cursor, records.Record(i)));
            }
            const auto fresh = OpenCursor(*FSession);
            fresh->SetIndexName(cursor.IndexName());
            std::vector<std::string> expected;
            for (fresh->InternalFirst(); fresh->GetRecordBuffer(grmNext) == grrOK;) {
                const std::string text = textOf(*fresh, fresh->CurrentRecordBuffer());
                if (text != "1") expected.push_back(text);
            }
            EXPECT_EQ(rest, expected) << byOtherSession << byIndex;
            EXPECT_EQ(std::ranges::count(rest, "2new"), 1) << byOtherSession << byIndex;
        }
    }
}

TEST_P(LocalCursor, AFilteredWalkTestsRecordsAsTheyAreAfterAChangeOnTheWay) {
    TKESLocalCursor& cursor = CreateWith({1, 2, 3, 4, 5});
    const auto other = OpenCursor(*FSession);
    // The filter of odd numbers, which on meeting 2 makes the 3 that comes next even.
    cursor.SetFilterRecord([&](platform::TMutableBytes record) {
        TKESVariant value;
        cursor.GetFieldValue(value, 0, TKESFieldAccess::Visible, record);
        if (value.AsInteger() == 2) {
            Goto(*other, 3);
            EXPECT_EQ(other->InternalEdit(), None);
            other->SetFieldValue(Number(30), 0);
            EXPECT_EQ(other->InternalPost(false), None);
        }
        return value.AsInteger() % 2 == 1;
    });
    EXPECT_EQ(ColumnOf(cursor), "1 5");
}

TEST_P(LocalCursor, ABatchIsWrittenOrTakenBackAsAWhole) {
    TKESLocalCursor& cursor = CreateWith({1});
    cursor.BeginBatchUpdate();
    Insert(cursor, {Number(3)});
    // Building a temporary index must not commit the batch.
    cursor.SetIndexName(cursor.FindOrCreateIndex({{"n"}}).Name);
    Insert(cursor, {Number(2)});
    cursor.CancelBatchUpdate();
    EXPECT_EQ(ColumnOf(cursor), cursor.CanUndoChanges() ? "1" : "1 2 3");

    cursor.BeginBatchUpdate();
    Insert(cursor, {Number(0)});
    cursor.EndBatchUpdate();
    test::CheckIndexes(cursor);
    FCursor.reset();
    FSession.reset();
    EXPECT_EQ(ColumnOf(*OpenCursor(*FDatabase.Connect())), FDatabase.IsFile() ? "1 0" : "1 3 2 0");
}

TEST_P(LocalCursor, AScanTestsOnlyTheRecordsThatAnIndexLeavesAndThoseOnce) {
    TKESTableDefs defs = NumbersAndNames();
    defs.IndexDefs.Add(IndexOn("by_n", {{"n"}}));
    TKESLocalCursor& cursor = Create(defs);
    FSession->StartTransaction();
    for (int i = 0; i < 1000; ++i) Insert(cursor, {Number(i * 7 % 1000)});
    FSession->Commit(false);

    for (const char* indexName : {"", "by_n"}) {
        TComparisons filter(cursor, {{0, scGreater, Number(4)}, {0, scLowerEqual, Number(8)}, {0, scLower, Number(8)}});
        cursor.SetIndexName(indexName);
        cursor.SetSQLFilter(&filter);
        EXPECT_EQ(ColumnOf(cursor), *indexName ? "5 6 7" : "7 5 6");
        EXPECT_EQ(filter.EvaluationCount, 3);
    }

    // Whether there is any record is told by the first that the index offers, however many follow.
    cursor.SetIndexName("");
    for (const int bound : {0, 900, 999}) {
        TComparisons filter(cursor, {{0, scGreater, Number(bound)}});
        cursor.SetSQLFilter(&filter);
        EXPECT_EQ(cursor.HasVisibleRecord(), bound < 999);
        EXPECT_LE(filter.EvaluationCount, 2);
    }

    // Deleting and updating one record after the other does not list the rest again each time.
    TComparisons filter(cursor, {{0, scLower, Number(100)}});
    cursor.SetIndexName("");
    cursor.SetSQLFilter(&filter);
    for (int left = 100; left > 0; --left) {
        ASSERT_EQ(cursor.RecordCount(), left);
        Goto(cursor, 1);
        cursor.InternalEdit();
        cursor.InternalPost(false);
        cursor.InternalDelete();
    }
    EXPECT_LE(filter.EvaluationCount, 300);
    EXPECT_TRUE(cursor.FirstPosition);
}

TEST_P(LocalCursor, APassThatChangesEachRecordDoesNotListTheViewEachTime) {
    constexpr int RecordCount = 1000;
    constexpr int VisibleCount = 100;
    TKESTableDefs defs;
    for (const char* name : {"n", "kind"}) {
        defs.FieldDefs.AddField(name, aftInteger);
        defs.IndexDefs.Add(IndexOn(name, {{name}}));
    }
    TKESLocalCursor& cursor = Create(defs);
    const auto other = OpenCursor(*FSession);
    FSession->StartTransaction();
    for (int i = 0; i < RecordCount; ++i) Insert(cursor, {Number(10 * i), Number(i % 10)});

    const auto follow = [&cursor](TKESCursor& editor) {
        editor.GotoRecord(cursor.CurrentRecordID);
        editor.GetRecordBuffer(grmCurrent);
    };
    const auto lowerKey = [&](TKESCursor& editor) {
        follow(editor);
        editor.InternalEdit();
        editor.SetFieldValue(Number(ValueOf(editor, 0).AsInteger() - 1), 0);
        EXPECT_EQ(editor.InternalPost(false), None);
    };
    const auto insertBefore = [&cursor] {
        const TKESCursorPosition position = cursor.SavePosition();
        Insert(cursor, {Number(ValueOf(cursor, 0).AsInteger() - 1), Number(3)});
        cursor.RestorePosition(position);
    };
    const auto expectLinearPass = [&](int visibleCount, const std::function<void(int recNo)>& change) {
        TComparisons filter(cursor, {{1, scEqual, Number(3)}});
        cursor.SetSQLFilter(&filter);
        int recNo = 0;
        for (cursor.InternalFirst(); cursor.GetRecordBuffer(grmNext) == grrOK;) change(++recNo);
        EXPECT_EQ(recNo, visibleCount);
        EXPECT_LE(filter.EvaluationCount, RecordCount + visibleCount);
        cursor.SetSQLFilter(nullptr);
    };

    cursor.ApplyDistinct({{"n"}});
    expectLinearPass(VisibleCount, [&](int) { lowerKey(*other); });
    cursor.SetIndexName("");
    cursor.SetIndexName("n");
    expectLinearPass(VisibleCount, [&](int) { lowerKey(*other); });
    expectLinearPass(VisibleCount, [&](int recNo) {
        lowerKey(cursor);
        EXPECT_EQ(cursor.GetRecNo(), 2 * recNo - 1);
        insertBefore();
        EXPECT_EQ(cursor.RecordCount(), VisibleCount + recNo);
    });
    expectLinearPass(2 * VisibleCount, [&](int) {
        follow(*other);
        EXPECT_EQ(other->InternalDelete(), None);
    });
}

TEST(TemporaryTable, KeepsARecordThatItsIndexHadNoRoomFor) {
    const platform::TScopedAvailableMemory memory(200000);
    test::TFaultyFileSystem files;
    const TTestDatabase database(TTestStorage::Temporary);
    const auto session = database.Connect();
    TKESTableDefs defs;
    defs.FieldDefs.AddField("n", aftInteger);
    defs.IndexDefs.Add(IndexOn("by_n", {{"n"}}));
    TKESLocalCursor(*session, "t").CreateTable(defs);
    const auto cursor = OpenCursor(*session);

    files.Fail(test::TFileOperation::Write, 1, true);
    constexpr int RecordCount = 3000;
    for (int n = 0; n < RecordCount; ++n) ASSERT_EQ(Insert(*cursor, {Number(n)}), None);
    EXPECT_TRUE(files.HasFailed());
    cursor->SetIndexName("by_n");
    EXPECT_THROW(ColumnOf(*cursor), platform::EOSError);
    files.Heal();
    EXPECT_EQ(cursor->RecordCount(), RecordCount);
    test::CheckIndexes(*cursor);
}

TEST(TemporaryTable, OnlyGrowsAndChecksConstraintsOnlyWhenAsked) {
    const TTestDatabase database(TTestStorage::Temporary);
    const auto session = database.Connect();
    TKESTableDefs defs = NumbersAndNames();
    defs.FieldDefs[1].DefaultValue = Number(7);
    AddPrimaryKey(defs, {{"n"}});
    TKESLocalCursor cursor(*session, "t", {.Temporary = true});
    cursor.CreateTable(defs);
    cursor.OpenTable();

    EXPECT_EQ(Insert(cursor, {Number(1)}), None);
    EXPECT_FALSE(cursor.CheckConstraints(true));
    EXPECT_EQ(cursor.InternalPost(true), None);
    EXPECT_EQ(cursor.InternalEdit(), UpdateOnTemporaryTable);
    EXPECT_EQ(cursor.InternalDelete(), DeleteOnTemporaryTable);
    EXPECT_EQ(ColumnOf(cursor, 1), "- -");
}

}  // namespace
}  // namespace kes
