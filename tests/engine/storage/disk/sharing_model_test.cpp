#include <algorithm>
#include <array>
#include <map>
#include <random>

#include "tests/engine/storage/test_database.hpp"
#include "tests/support/bytes.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/storage_checker.hpp"
#include "tests/support/table_checker.hpp"

namespace kes {
namespace {

constexpr auto Posted = TKESRecordError::None;
constexpr std::array<const char*, 2> TableNames = {"t", "u"};

/// The memo of each key.
using TRows = std::map<int, std::string>;

struct TUser {
    const char* SessionName;
    std::unique_ptr<TKESLocalSession> Session;
    std::array<std::unique_ptr<TKESLocalCursor>, TableNames.size()> Cursors;
    /// The tables as the user's transaction has changed them.
    std::array<std::optional<TRows>, TableNames.size()> Pending;
};

/// Three users take turns on two tables, whose pages keep changing hands. Two of the users share a page cache; the
/// third meets them only in the file. Whatever anybody keeps in memory, each must see exactly the model's rows.
class SharingModel : public testing::TestWithParam<int> {
protected:
    SharingModel() {
        FDefs.FieldDefs.AddField("key", aftInteger);
        FDefs.FieldDefs.AddField("size", aftInteger);
        FDefs.FieldDefs.AddField("memo", aftMemo);
        AddPrimaryKey(FDefs, {{"key"}});
        for (TUser& user : Users) user.Session = FDatabase.Connect(user.SessionName);
        for (const char* name : TableNames) TKESLocalCursor(*Users[0].Session, name).CreateTable(FDefs);
    }

    void Step() {
        TUser& user = Users[Below(Users.size())];
        const int table = Below(TableNames.size());
        const int choice = Below(100);
        if (choice < 55) return ChangeRow(user, table);
        if (choice < 80) return Check(user, table);
        if (choice < 88) return StartOrEndTransaction(user);
        if (choice < 96) return user.Cursors[table].reset();
        if (choice < 99) return ChangeStructure(user, table);
        user.Cursors = {};
        user.Pending = {};
        user.Session.reset();
        user.Session = FDatabase.Connect(user.SessionName);
    }

    void Check(TUser& user, int table) {
        const TRows& expected = user.Pending[table] ? *user.Pending[table] : FCommitted[table];
        TKESLocalCursor& cursor = Cursor(user, table);
        TRows found;
        for (cursor.InternalFirst(); cursor.GetRecordBuffer(grmNext) == grrOK;) {
            ASSERT_TRUE(found.emplace(ValueOf(cursor, 0).AsInteger(), ValueOf(cursor, 2).AsString()).second);
            ASSERT_EQ(cursor.GetRecNo(), std::ssize(found));
        }
        ASSERT_TRUE(found == expected);
        ASSERT_EQ(cursor.RecordCount(), std::ssize(expected));
    }

private:
    int Below(std::size_t limit) { return static_cast<int>(FRandom() % limit); }

    /// A new cursor goes by the storage order, the primary key or a temporary index.
    TKESLocalCursor& Cursor(TUser& user, int table) {
        auto& cursor = user.Cursors[table];
        if (cursor) return *cursor;
        cursor = OpenCursor(*user.Session, TableNames[table]);
        if (const int order = Below(3); order > 0) {
            cursor->SetIndexName(order == 1 ? "pk" : cursor->FindOrCreateIndex({{"size"}, {"key"}}).Name);
        }
        return *cursor;
    }

    bool IsInOthersTransaction(const TUser& user, int table) const {
        return std::ranges::any_of(Users, [&](const TUser& other) { return &other != &user && other.Pending[table]; });
    }

    /// What a change by the user goes into.
    TRows& RowsToChange(TUser& user, int table) {
        if (!user.Session->InTransaction()) return FCommitted[table];
        if (!user.Pending[table]) user.Pending[table] = FCommitted[table];
        return *user.Pending[table];
    }

    void ChangeRow(TUser& user, int table) {
        if (IsInOthersTransaction(user, table)) return;
        TKESLocalCursor& cursor = Cursor(user, table);
        TRows& rows = RowsToChange(user, table);
        const int size = 1 + Below(Below(4) == 0 ? 700 : 60);
        const std::string memo(size, static_cast<char>('a' + Below(26)));
        if (rows.empty() || Below(2) == 0) {
            rows[++FLastKey] = memo;
            ASSERT_EQ(Insert(cursor, {Number(FLastKey), Number(size), Text(memo)}), Posted);
            return;
        }
        Goto(cursor, 1 + Below(rows.size()));
        const int key = ValueOf(cursor, 0).AsInteger();
        if (Below(2) == 0) {
            ASSERT_EQ(rows.erase(key), 1);
            ASSERT_EQ(cursor.InternalDelete(), Posted);
            return;
        }
        rows.at(key) = memo;
        ASSERT_EQ(cursor.InternalEdit(), Posted);
        cursor.SetFieldValue(Number(size), 1);
        cursor.SetFieldValue(Text(memo), 2);
        ASSERT_EQ(cursor.InternalPost(false), Posted);
    }

    void StartOrEndTransaction(TUser& user) {
        if (!user.Session->InTransaction()) return user.Session->StartTransaction();
        const auto pending = std::exchange(user.Pending, {});
        if (Below(3) == 0) return user.Session->Rollback();
        user.Session->Commit(false);
        for (std::size_t table = 0; table < pending.size(); ++table) {
            if (pending[table]) FCommitted[table] = *pending[table];
        }
    }

    void ChangeStructure(TUser& user, int table) {
        if (IsInOthersTransaction(user, table)) return;
        for (TUser& each : Users) each.Cursors[table].reset();
        TKESLocalCursor cursor(*user.Session, TableNames[table]);
        const int choice = user.Session->InTransaction() ? 0 : Below(6);
        if (choice < 2) RowsToChange(user, table).clear();
        if (choice == 0) return cursor.EmptyTable();
        if (choice == 1) return cursor.CreateTable(FDefs);

        cursor.OpenTable();
        test::CheckIndexes(cursor);
        if (cursor.IndexDefs().GetDefByName("sizes")) return cursor.DeleteIndex("sizes");
        cursor.AddIndex(IndexOn("sizes", {{.FieldName = "size", .Descending = true}}));
    }

    test::TFakeClock FClock;
    TTestDatabase FDatabase{TTestStorage::SharedEncryptedFile, 256};
    TKESTableDefs FDefs;
    std::array<TRows, TableNames.size()> FCommitted;
    std::mt19937 FRandom{static_cast<unsigned>(GetParam())};
    int FLastKey = 0;

protected:
    std::array<TUser, 3> Users{{{"first"}, {"first"}, {"second"}}};
};

TEST_P(SharingModel, EverybodySeesTheCommittedRowsAndOwnChanges) {
    for (int step = 0; step < 3000 && !HasFailure(); ++step) {
        SCOPED_TRACE(step);
        Step();
    }
    for (TUser& user : Users) {
        if (user.Session->InTransaction()) user.Session->Rollback();
    }
    EXPECT_EQ(test::CheckPageOwnership(*Users[0].Session), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SharingModel, testing::Values(1, 2));

}  // namespace
}  // namespace kes
