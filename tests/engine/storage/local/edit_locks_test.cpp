#include "tests/engine/storage/test_database.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {
namespace {

using enum TKESRecordError;

/// Two sessions on one file, each on the first of two records. With the parameter they also share one open database.
class EditLocks : public testing::TestWithParam<bool> {
protected:
    EditLocks() {
        TKESTableDefs defs;
        defs.FieldDefs.AddField("n", aftInteger);
        defs.FieldDefs.AddField("memo", aftMemo);
        AddPrimaryKey(defs, {{"n"}});
        FMine.CreateTable(defs);
        FMine.OpenTable();
        FTheirs.OpenTable();
        Insert(FMine, {Number(1), Text("one")});
        Insert(FMine, {Number(2)});
        Goto(FMine, 1);
        Goto(FTheirs, 1);
    }

    static TKESRecordError Update(TKESCursor& cursor, int n) {
        if (const TKESRecordError refusal = cursor.InternalEdit(); refusal != None) return refusal;
        cursor.SetFieldValue(Number(n), 0);
        return cursor.InternalPost(false);
    }

    /// Only a table in which nobody else holds more than ltIS grants this lock.
    void ExpectNoLocksOfMine() {
        ASSERT_TRUE(FTheirs.LockTable(ltXIRW, {.AllowXIRWAfterSIRW = false}));
        FTheirs.UnlockTable(ltXIRW);
    }

    test::TFakeClock FClock;
    TTestDatabase FDatabase{TTestStorage::SharedEncryptedFile};
    std::unique_ptr<TKESLocalSession> FMySession = FDatabase.Connect("mine");
    std::unique_ptr<TKESLocalSession> FTheirSession = FDatabase.Connect(GetParam() ? "mine" : "theirs");
    TKESLocalCursor FMine{*FMySession, "t"};
    TKESLocalCursor FTheirs{*FTheirSession, "t"};
};

INSTANTIATE_TEST_SUITE_P(, EditLocks, testing::Bool());

TEST_P(EditLocks, AnEditHoldsItsRecordUntilItEnds) {
    EXPECT_EQ(Update(FMine, 2), ConstraintViolated);
    EXPECT_EQ(FTheirs.InternalEdit(), RecordLocked);
    EXPECT_EQ(FTheirs.InternalDelete(), RecordLocked);
    Goto(FTheirs, 2);
    EXPECT_EQ(Update(FTheirs, 3), None);

    EXPECT_EQ(FMine.InternalPost(false), None);
    ExpectNoLocksOfMine();
    EXPECT_EQ(ColumnOf(FTheirs), "2 3");

    FMine.InternalEdit();
    FMine.CloseTable();
    ExpectNoLocksOfMine();
}

TEST_P(EditLocks, ARefusalLeavesNoLockAndMayBeRepeated) {
    Update(FTheirs, 5);
    EXPECT_EQ(FMine.InternalEdit(), UpdateRecordModified);
    EXPECT_EQ(FMine.InternalPost(false), UpdateRecordModified);
    EXPECT_EQ(FMine.InternalPost(false), UpdateRecordModified);
    ExpectNoLocksOfMine();

    FTheirs.InternalDelete();
    EXPECT_TRUE(FMine.InternalCreateBlobStream(1, bomRead, true).expired());
    FMySession->StartTransaction();
    EXPECT_EQ(FMine.InternalEdit(), UpdateRecordDeleted);
    ExpectNoLocksOfMine();
}

TEST_P(EditLocks, AnEditMayOutlastOrPrecedeATransaction) {
    FMine.InternalEdit();
    FMySession->StartTransaction();
    FMine.InternalCancel();
    ExpectNoLocksOfMine();

    FMine.InternalEdit();
    FMySession->Commit(false);
    EXPECT_EQ(FTheirs.InternalEdit(), RecordLocked);
    EXPECT_EQ(FMine.InternalPost(false), None);
    ExpectNoLocksOfMine();
}

TEST_P(EditLocks, ATransactionKeepsWritersWaitingAndItsChangesToItself) {
    for (TKESCursor* cursor : {&FMine, &FTheirs}) cursor->SetIndexName(cursor->FindOrCreateIndex({{"n", true}}).Name);
    FMySession->StartTransaction();
    Update(FMine, 5);
    EXPECT_EQ(Insert(FTheirs, {Number(9)}), TableLocked);
    EXPECT_EQ(FClock.TickCount(), std::chrono::seconds(90));
    EXPECT_EQ(ColumnOf(FTheirs), "2 1");
    EXPECT_EQ(ColumnOf(FMine), "5 2");

    FClock.OnSleep = [&] { FMySession->Commit(false); };
    EXPECT_EQ(Insert(FTheirs, {Number(9)}), None);
    EXPECT_EQ(ColumnOf(FTheirs), "9 5 2");
    EXPECT_EQ(ColumnOf(FMine), "9 5 2");
    test::CheckIndexes(FMine);
}

TEST_P(EditLocks, ALockedTableIsNeverTakenForAnEmptyOne) {
    EXPECT_KES_ERROR(20228, FMine.DeleteIndex("pk"));
    ASSERT_TRUE(FTheirs.LockTable(ltRW, {}));
    EXPECT_EQ(FMine.GetRecordBuffer(grmNext), grrError);
    EXPECT_KES_ERROR(20218, FMine.RecordCount());
    EXPECT_KES_ERROR(20214, FMine.InternalCreateBlobStream(1, bomRead));
    EXPECT_EQ(FMine.InternalDelete(), TableLocked);
}

}  // namespace
}  // namespace kes
