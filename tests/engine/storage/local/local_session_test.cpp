#include "engine/storage/local/local_session.hpp"

#include <filesystem>

#include "tests/engine/storage/test_database.hpp"
#include "tests/support/errors.hpp"

namespace kes {
namespace {

TEST(LocalSession, SharesAnOpenFileByIdentityAndSessionName) {
    TTestDatabase database(TTestStorage::SharedEncryptedFile, 512);
    auto first = database.Connect("one");
    const std::filesystem::path link = database.Settings.DatabaseFileName.string() + ".link";
    std::filesystem::create_symlink(database.Settings.DatabaseFileName, link);
    database.Settings.DatabaseFileName = link;
    database.Settings.PageSize = 1024;

    auto second = database.Connect("ONE");
    EXPECT_EQ(&second->DatabaseData(), &first->DatabaseData());
    EXPECT_NE(second->SessionID(), first->SessionID());
    EXPECT_EQ(second->Settings().PageSize, 512);
    EXPECT_NE(&database.Connect("two")->DatabaseData(), &first->DatabaseData());
    EXPECT_EQ(first->GetDBFileConnectionsCount(), 2);

    first.reset();
    EXPECT_TRUE(second->GetTablesList().empty());
    second->SetConnected(false);
    EXPECT_FALSE(second->Connected());
    EXPECT_THROW(second->TableExists("t"), platform::EException);
    EXPECT_FALSE(DatabaseDataList().Find([](const TKESDatabaseData&) { return true; }));
}

TEST(LocalSession, ARefusedSessionLeavesTheOthersAlone) {
    TTestDatabase database(TTestStorage::SharedEncryptedFile);
    const auto first = database.Connect();
    EXPECT_KES_ERROR(20092, TKESLocalSession(database.Settings).CreateDatabase());

    database.Settings.Password.Password = "Secret";
    EXPECT_KES_ERROR(20298, database.Connect());
    EXPECT_KES_ERROR(30445, database.Connect("other"));
    EXPECT_EQ(first->GetDBFileConnectionsCount(), 1);
}

TEST(LocalSession, TransactionsDoNotNestAndEndWithTheirSession) {
    TTestDatabase database(TTestStorage::SharedEncryptedFile);
    const auto staying = database.Connect();
    TKESTableDefs defs;
    defs.FieldDefs.AddField("n", aftInteger);
    TKESLocalCursor(*staying, "t").CreateTable(defs);

    auto leaving = database.Connect();
    EXPECT_KES_ERROR(20229, leaving->Commit(false));
    leaving->StartTransaction();
    leaving->StartTransaction();
    Insert(*OpenCursor(*leaving), {Number(1)});
    leaving->Commit(false);
    EXPECT_KES_ERROR(20229, leaving->Rollback());

    leaving->StartTransaction();
    Insert(*OpenCursor(*leaving), {Number(2)});
    leaving.reset();
    // The next session takes the same slot, and must not commit what was left there.
    Insert(*OpenCursor(*database.Connect()), {Number(3)});
    EXPECT_EQ(ColumnOf(*OpenCursor(*staying)), "1 3");
}

}  // namespace
}  // namespace kes
