#include "engine/components/session.hpp"

#include "tests/engine/components/database_fixture.hpp"

namespace kes {
namespace {

using Session = TDatabaseFixture;

TEST(Engine, MustRunBeforeAComponentIsMadeAndMayStopBeforeItGoes) {
    EXPECT_KES_ERROR(20007, TKESDatabase());

    std::optional<TKESEngine> engine(std::in_place);
    TKESSession session;
    TKESDatabase database;
    TKESQuery query("MEMORY", "CREATE TABLE t (a INTEGER); SELECT * FROM t ORDER BY a");
    query.Open();
    engine.reset();
    EXPECT_FALSE(query.Active());

    engine.emplace();
    EXPECT_FALSE(TKESTable("MEMORY", "t").Exists());
}

TEST_F(Session, IsFoundByItsUniqueNameInAnyCase) {
    EXPECT_EQ(Sessions().FindSession("default"), &DefaultSession());
    EXPECT_EQ(&Sessions().GetSession(""), &DefaultSession());
    EXPECT_KES_ERROR(20002, Sessions().GetSession("second"));

    TKESSession& second = Sessions().OpenSession("second");
    EXPECT_EQ(Sessions().CurrentSession(), &second);
    EXPECT_EQ(Sessions().GetSessionNames(), (std::vector<std::string>{"Default", "second"}));
    EXPECT_EQ(DatabaseErrorOf([&] { second.SetSessionName("x"); }),
              "Cannot perform this operation on an active session");
    second.Close();
    EXPECT_EQ(Sessions().CurrentSession(), &DefaultSession());

    TKESSession third;
    EXPECT_EQ(DatabaseErrorOf([&] { third.Open(); }), "Session name missing");
    EXPECT_EQ(DatabaseErrorOf([&] { third.SetSessionName("SECOND"); }), "Duplicate session name 'SECOND'");
}

TEST_F(Session, NamesItselfAndTheComponentsOfItsOwner) {
    platform::TComponent form;
    TKESTable earlier(&form);
    TKESSession first(&form);
    first.SetName("Session1");
    first.SetAutoSessionName(true);
    TKESDatabase later(&form);
    EXPECT_EQ(earlier.SessionName(), "Session1_1");
    EXPECT_EQ(&later.Session(), &first);
    EXPECT_THROW(TKESSession{&form}, platform::EDatabaseError);
    EXPECT_THROW(first.SetSessionName("x"), platform::EDatabaseError);

    TKESSession second;
    second.SetName("Session2");
    second.SetAutoSessionName(true);
    EXPECT_EQ(second.SessionName(), "Session2_2");
    first.SetAutoSessionName(false);
    TKESSession third;
    third.SetAutoSessionName(true);
    EXPECT_EQ(third.SessionName(), "_1");
}

TEST_F(Session, MakesOneDatabaseOnDemandAndDropsItWithItsLastDataSet) {
    OpenGames();
    Db.Close();
    DefaultSession().KeepConnections = false;
    TKESTable first(File, "games");
    TKESTable second(File, "games");
    first.Open();
    second.Open();
    EXPECT_EQ(first.Database(), second.Database());
    EXPECT_EQ(first.Database()->RefCount(), 2);
    first.Close();
    second.Close();
    EXPECT_EQ(DefaultSession().GetDatabaseNames(), std::vector<std::string>{"db"});

    EXPECT_FALSE(TKESTable(Folder / "missing.ner", "games").Exists());
    EXPECT_EQ(DefaultSession().DatabaseCount(), 1);
}

TEST_F(Session, HandsItsDatabasesToTheDefaultSessionWhenItGoes) {
    OpenGames();
    Db.Close();
    Db.SetSessionName("late");
    {
        TKESSession late;
        late.SetSessionName("late");
        Games.SetSessionName("late");
        Games.Open();
        EXPECT_EQ(&Db.Session(), &late);
    }
    EXPECT_FALSE(Games.Active() || Db.Connected());
    EXPECT_EQ(DefaultSession().FindDatabase("DB"), &Db);
}

}  // namespace
}  // namespace kes
