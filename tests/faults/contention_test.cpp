#include <signal.h>

#include <list>
#include <thread>

#include "tests/faults/sweep.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/forked_process.hpp"

namespace kes {
namespace {

using test::TForkedProcess;

constexpr int AccountCount = 40;
constexpr int StartingBalance = 1000;

void CreateBank(TKESLocalSession& session) {
    TKESTableDefs defs;
    defs.FieldDefs.AddField("id", aftAutoInc);
    defs.FieldDefs.AddField("amount", aftInteger);
    defs.FieldDefs.AddField("receipt", aftBlob);
    AddPrimaryKey(defs, {{"id"}});
    defs.IndexDefs.Add(IndexOn("amount", {{"amount"}}));
    for (const char* table : {"accounts", "ledger", "diary"}) TKESLocalCursor(session, table).CreateTable(defs);
    const auto accounts = OpenCursor(session, "accounts");
    for (int i = 0; i < AccountCount; ++i) Insert(*accounts, {{}, Number(StartingBalance)});
}

/// False when somebody else has changed the account since it was read.
bool Book(TKESCursor& accounts, int account, int amount) {
    Goto(accounts, account);
    const TKESRecordError result = accounts.InternalEdit();
    if (result == TKESRecordError::UpdateRecordModified) return false;
    EXPECT_EQ(result, TKESRecordError::None);
    accounts.SetFieldValue(Number(ValueOf(accounts, 1).AsInteger() + amount), 1);
    accounts.SetFieldValue(Blob(test::SeededBytes(std::abs(amount) * 20)), 2);
    EXPECT_EQ(accounts.InternalPost(false), TKESRecordError::None);
    return true;
}

/// Makes that many transfers, each with a line in the ledger. A doomed clerk then dies in the middle of one more.
void WorkAsClerk(TKESLocalSession& session, int seed, int transfers, bool isDoomed) {
    const auto accounts = OpenCursor(session, "accounts");
    const auto ledger = OpenCursor(session, "ledger");
    const auto diary = OpenCursor(session, "diary");
    std::mt19937 random(seed);
    for (int done = 0; (done < transfers || isDoomed) && !testing::Test::HasFailure();) {
        const int amount = 1 + random() % 60;
        session.StartTransaction();
        if (!Book(*accounts, 1 + random() % AccountCount, -amount)) {
            session.Rollback();
            continue;
        }
        if (done == transfers) raise(SIGKILL);
        EXPECT_TRUE(Book(*accounts, 1 + random() % AccountCount, amount));
        EXPECT_EQ(Insert(*ledger, {{}, Number(amount)}), TKESRecordError::None);
        session.Commit(false);
        ++done;
        // Outside the transaction, so that allocations and commits of different tables meet in the file's header.
        EXPECT_EQ(Insert(*diary, {{}, Number(amount), Blob(test::SeededBytes(700))}), TKESRecordError::None);
    }
}

int Total(TKESCursor& accounts) {
    EXPECT_TRUE(accounts.LockTable(ltS, {.TryCount = 2250, .Delay = 40}));
    int total = 0;
    for (accounts.InternalFirst(); accounts.GetRecordBuffer(grmNext) == grrOK;)
        total += ValueOf(accounts, 1).AsInteger();
    accounts.UnlockTable(ltS);
    return total;
}

TEST(Contention, TransfersOfFourProcessesKeepTheTotalThoughOneIsKilled) {
    const int transfers = IsFullSweep() ? 5000 : 300;
    const int transfersOfTheDoomed = transfers / 3;
    TTestDatabase database(TTestStorage::SharedEncryptedFile, 512);
    database.Settings.MaxSessionCount = 5;
    TKESLocalSession(database.Settings).CreateDatabase();
    CreateBank(*database.Connect());

    std::list<TForkedProcess> clerks;
    for (int i = 0; i < 4; ++i) {
        clerks.emplace_back([&](TForkedProcess& parent) {
            const auto session = database.Connect();
            parent.Yield();
            WorkAsClerk(*session, i, i == 0 ? transfersOfTheDoomed : transfers, i == 0);
        });
    }
    for (TForkedProcess& clerk : clerks) ASSERT_TRUE(clerk.Await());
    auto session = database.Connect();
    for (TForkedProcess& clerk : clerks) clerk.Signal();

    for (const auto accounts = OpenCursor(*session, "accounts"); session->GetDBFileConnectionsCount() > 1;) {
        accounts->SetIndexName(accounts->IndexName().empty() ? "amount" : "");
        ASSERT_EQ(Total(*accounts), AccountCount * StartingBalance);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (TForkedProcess& clerk : clerks) EXPECT_EQ(clerk.Finish(), &clerk == &clerks.front() ? 128 + SIGKILL : 0);

    session.reset();
    session = database.Connect();
    EXPECT_FALSE(session->RepairNeeded());
    EXPECT_EQ(Total(*OpenCursor(*session, "accounts")), AccountCount * StartingBalance);
    for (const char* table : {"ledger", "diary"}) {
        EXPECT_EQ(OpenCursor(*session, table)->RecordCount(), 3 * transfers + transfersOfTheDoomed);
    }
    CheckStorage(*session);
}

}  // namespace
}  // namespace kes
