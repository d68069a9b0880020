#include <chrono>

#include "engine/components/cursor_scopes.hpp"
#include "tests/engine/sql/sql_fixture.hpp"

namespace kes {
namespace {

using std::chrono::seconds;

class SqlLocking : public TSqlFixture {
protected:
    SqlLocking() {
        OpenGames();
        Other.emplace(File);
    }

    std::optional<TOtherUser> Other;
};

TEST_F(SqlLocking, ASelectWaitsForAWriter) {
    std::optional<TKESTableLockScope> writing(std::in_place, *Other->Games.Handle(), ltRW);
    EXPECT_KES_ERROR(20225, Execute("SELECT * FROM games"));
    EXPECT_GE(Clock.TickCount(), seconds(90));

    Clock.OnSleep = [&] { writing.reset(); };
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM games"), "5");
}

TEST_F(SqlLocking, AChangeWaitsForAWriterAndSaysThatTheTableIsLocked) {
    const struct {
        const char* sql;
        int code;
    } cases[] = {{"UPDATE games SET [Year] = 2", 20225},
                 {"DELETE FROM games WHERE [Year] = 5", 20225},
                 {"INSERT INTO games (Name) VALUES ('Tetris')", 20224},
                 {"INSERT INTO games (Name) SELECT Name FROM news", 20224},
                 {"INSERT INTO games (Name) SELECT Name FROM games WHERE Id = 1", 20225}};
    Execute("CREATE TABLE news (Name VARCHAR(10)); INSERT INTO news VALUES ('Tetris')");
    std::optional<TKESTableLockScope> writing(std::in_place, *Other->Games.Handle(), ltRW);
    for (const auto& c : cases) EXPECT_KES_ERROR(c.code, Execute(c.sql)) << c.sql;

    Clock.OnSleep = [&] { writing.reset(); };
    EXPECT_EQ(Execute(cases[0].sql), 5);
}

TEST_F(SqlLocking, AChangeWaitsForAReaderAndLeavesNoLock) {
    {
        const TKESTableLockScope reading(*Other->Games.Handle());
        EXPECT_KES_ERROR(20223, Execute("DELETE FROM games"));
        EXPECT_EQ(Clock.TickCount(), seconds(90));
        EXPECT_KES_ERROR(20223, Execute("UPDATE games SET [Year] = 0"));
        EXPECT_KES_ERROR(20224, Execute("INSERT INTO games (Name) SELECT Id FROM games"));
        EXPECT_EQ(RecordErrorOf([] { Execute("INSERT INTO games (Name) VALUES ('Tetris')"); }),
                  TKESRecordError::TableLocked);
    }
    EXPECT_THROW(Execute("UPDATE games SET Name = 'same'"), EKESEngineError);
    EXPECT_TRUE(TKESTableLockScope(*Other->Games.Handle(), ltRW, {}).IsHeld());
}

TEST_F(SqlLocking, AReadOnlyDatabaseAnswersAndRefusesChangesAtOnce) {
    Db.Close();
    Db.ReadOnly = true;
    EXPECT_EQ(Rows("SELECT TOP 1 Name FROM games ORDER BY Id DESC"), "pacman");
    for (const char* sql :
         {"DELETE FROM games", "UPDATE games SET Name = Id", "INSERT INTO games (Name) SELECT Id FROM games"}) {
        EXPECT_THROW(Execute(sql), platform::EException) << sql;
    }
    EXPECT_EQ(Clock.TickCount(), seconds(0));
}

TEST_F(SqlLocking, AnUpdateStartsAgainWhenItMeetsALockedRecord) {
    TKESCursor& other = *Other->Games.Handle();
    other.InternalLast();
    ASSERT_EQ(other.GetRecordBuffer(grmPrior), grrOK);
    ASSERT_EQ(other.InternalEdit(), TKESRecordError::None);
    EXPECT_EQ(RecordErrorOf([&] { Execute("UPDATE games SET [Year] = [Year] + 1"); }), TKESRecordError::RecordLocked);
    EXPECT_EQ(Rows("SELECT MIN([Year]) FROM games"), "1972");

    // The edit outlasts the wait of the first attempt.
    const auto endOfEdit = Clock.TickCount() + seconds(3);
    Clock.OnSleep = [&] {
        if (Clock.TickCount() > endOfEdit) other.InternalCancel();
    };
    EXPECT_EQ(Execute("UPDATE games SET [Year] = [Year] + 1"), 5);
    EXPECT_EQ(Rows("SELECT [Year] FROM games"), "1973 1979 1979 1986 1981");
}

}  // namespace
}  // namespace kes
