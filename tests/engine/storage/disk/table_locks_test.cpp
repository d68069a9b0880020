#include "tests/engine/storage/disk/database_file_fixture.hpp"

namespace kes {
namespace {

using namespace std::chrono_literals;

/// One opener of the file, as a process would be, with two tables.
struct TOpener {
    TOpener(const TKESSessionSettings& settings, TPageNo first, TPageNo second)
        : Store(TKESDiskPageManager::OpenDatabase(settings)),
          Table(std::make_shared<TKESTableLocksFile>(Store.PageFile(), first)),
          OtherTable(std::make_shared<TKESTableLocksFile>(Store.PageFile(), second)) {}

    bool Lock(TSessionID sessionID, TKESLockType type, TKESLockWait wait = {}) {
        return Locks.LockTable(sessionID, type, Table, wait);
    }
    bool Unlock(TSessionID sessionID, TKESLockType type) { return Locks.UnlockTable(sessionID, type, Table, false); }
    /// Whether the lock could be had just now.
    bool CanLock(TSessionID sessionID, TKESLockType type, TKESLockWait wait = {}) {
        return Lock(sessionID, type, wait) && Unlock(sessionID, type);
    }

    TKESDiskPageManager Store;
    TKESDatabaseTableLockManager::TLocksFile Table;
    TKESDatabaseTableLockManager::TLocksFile OtherTable;
    TKESDatabaseTableLockManager Locks;
};

class TableLocks : public TDatabaseFileTest {
protected:
    TableLocks() {
        // The lock bytes of one table then lie on several pages.
        Settings.PageSize = 128;
        Settings.MultiUser = true;
        TPageNo starts[2];
        {
            auto store = TKESDiskPageManager::CreateAndOpenDatabase(Settings);
            for (TPageNo& start : starts) start = TKESTableLocksFile::CreateFile(store, 30);
            store.ApplyChanges(SystemSessionID);
        }
        A.emplace(Settings, starts[0], starts[1]);
        B.emplace(Settings, starts[0], starts[1]);
    }

    std::optional<TOpener> A;
    std::optional<TOpener> B;
};

TEST_F(TableLocks, FollowTheCompatibilityTableWithinAndBetweenOpeners) {
    const char* const granted[] = {"1111110", "1111010", "1110110", "1100010", "1010010", "1111110", "0000000"};
    for (TOpener* asker : {&*A, &*B}) {
        for (std::uint8_t held = ltIS; held <= ltX; ++held) {
            ASSERT_TRUE(A->Lock(7, TKESLockType{held}));
            for (const TSessionID sessionID : {0, 8, 29}) {
                std::string answers;
                for (std::uint8_t asked = ltIS; asked <= ltX; ++asked) {
                    answers +=
                        asker->CanLock(sessionID, TKESLockType{asked}, {.AllowXIRWAfterSIRW = false}) ? '1' : '0';
                }
                EXPECT_EQ(answers, granted[held]) << "while " << int{held} << " is held";
            }
            EXPECT_TRUE(asker->Locks.LockTable(8, ltX, asker->OtherTable, {}));
            asker->Locks.ClearAllLocks(8);
            ASSERT_TRUE(A->Unlock(7, TKESLockType{held}));
        }
    }
    ASSERT_TRUE(A->Lock(0, ltSIRW));
    EXPECT_TRUE(B->CanLock(1, ltXIRW, {.AllowXIRWAfterSIRW = true}));
}

TEST_F(TableLocks, LieOnTheBytesThatOtherProgramsLookAt) {
    const TPageNo start = A->Table->StartPageNo();
    const auto isLocked = [&](std::int64_t offset) {
        return B->Store.PageFile().DatabaseFile().FindLock({offset}).has_value();
    };
    A->Lock(3, ltS);
    EXPECT_TRUE(isLocked(OffsetOf(start, 40 + 10 + 30 + 3)));
    A->Locks.LockRecord(3, A->Table, {0x01020304, 0x0506}, {});
    EXPECT_TRUE(isLocked(OffsetOf(start + 1, 40 + 10 + 5 * 30 + 3 - 88)));
    EXPECT_EQ(HexAt(OffsetOf(start + 2, 40 + 10 + 6 * 30 + 6 * 3 - 2 * 88), 6), "040302010605");
    EXPECT_FALSE(isLocked(OffsetOf(start)));
    A->Lock(3, ltX);
    EXPECT_TRUE(isLocked(OffsetOf(start)));
    EXPECT_KES_ERROR(20200, A->Locks.LockTable(30, ltIS, A->OtherTable, {}));
}

TEST_F(TableLocks, AreCountedAndNeverInTheWayOfTheirOwnSession) {
    for (const TKESLockType type : {ltIS, ltS, ltS, ltSIRW, ltRW, ltXIRW, ltX}) ASSERT_TRUE(A->Lock(1, type));
    EXPECT_FALSE(A->Lock(1, ltSIRW));
    for (const TKESLockType type : {ltIS, ltX, ltSIRW, ltRW, ltXIRW, ltS}) ASSERT_TRUE(A->Unlock(1, type));
    EXPECT_FALSE(B->CanLock(0, ltRW));
    A->Unlock(1, ltS);
    EXPECT_TRUE(B->CanLock(0, ltX));
    EXPECT_KES_ERROR(20202, A->Unlock(1, ltS));
    EXPECT_TRUE(A->Locks.UnlockTable(1, ltS, A->Table, true));
}

TEST_F(TableLocks, CoveredLocksTakeOverWhenTheStrongerOneGoes) {
    A->Lock(0, ltX);
    A->Lock(0, ltS);
    A->Locks.LockRecord(0, A->Table, {9, 9}, {});
    A->Unlock(0, ltX);
    EXPECT_TRUE(B->CanLock(1, ltIS));
    EXPECT_FALSE(B->CanLock(1, ltRW));
    EXPECT_FALSE(B->Locks.LockRecord(1, B->Table, {9, 9}, {}));
}

TEST_F(TableLocks, WaitAsLongAsAskedAndNoLonger) {
    A->Lock(0, ltS);
    EXPECT_FALSE(B->Lock(1, ltRW, {.TryCount = 50, .Delay = 100}));
    EXPECT_EQ(Clock.TickCount(), 3750ms);

    Clock.OnSleep = [&] { A->Locks.ClearAllLocks(0); };
    EXPECT_TRUE(B->Lock(1, ltRW, {.TryCount = 50, .Delay = 100}));
    EXPECT_EQ(Clock.TickCount(), 3751ms);
}

TEST_F(TableLocks, RecordLocksCollideOnlyOnTheSameRecord) {
    ASSERT_TRUE(A->Locks.LockRecord(3, A->Table, {5, 1}, {}));
    ASSERT_TRUE(A->Locks.LockRecord(20, A->Table, {5, 2}, {}));
    EXPECT_FALSE(A->Locks.LockRecord(3, A->Table, {6, 0}, {})) << "one record for each session and table";
    EXPECT_FALSE(B->Locks.LockRecord(5, B->Table, {5, 2}, {.TryCount = 15, .Delay = 100}));
    EXPECT_EQ(Clock.TickCount(), 1500ms);
    EXPECT_TRUE(B->Locks.LockRecord(5, B->Table, {5, 3}, {}));

    EXPECT_TRUE(A->Locks.UnlockRecord(3, A->Table));
    EXPECT_FALSE(A->Locks.UnlockRecord(3, A->Table));
    EXPECT_TRUE(B->Locks.LockRecord(6, B->Table, {5, 1}, {}));
}

TEST_F(TableLocks, CommitLocksAllChangedTablesOrNone) {
    A->Lock(0, ltXIRW);
    A->Lock(0, ltXIRW);
    A->Locks.LockTable(0, ltXIRW, A->OtherTable, {});
    A->Locks.LockRecord(0, A->Table, {5, 1}, {});
    B->Locks.LockTable(1, ltS, B->OtherTable, {});

    EXPECT_FALSE(A->Locks.AddRWLocksBeforeCommit(0));
    EXPECT_TRUE(B->CanLock(1, ltS));
    B->Locks.ClearAllLocks(1);
    EXPECT_TRUE(A->Locks.AddRWLocksBeforeCommit(0));
    EXPECT_FALSE(B->CanLock(1, ltS));

    A->Locks.ClearTransactionLocks(0);
    EXPECT_TRUE(B->CanLock(1, ltRW));
    EXPECT_FALSE(B->CanLock(1, ltXIRW, {.AllowXIRWAfterSIRW = false})) << "the edit goes on, under ltSIRW";
}

}  // namespace
}  // namespace kes
