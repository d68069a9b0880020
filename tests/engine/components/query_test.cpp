#include "engine/components/query.hpp"

#include "tests/engine/components/database_fixture.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

class Query : public TDatabaseFixture {
protected:
    Query() { OpenGames(); }

    TKESQuery Sql{"db"};
};

TEST_F(Query, NeedsATextAndToBeOpenedAResult) {
    EXPECT_KES_ERROR(20034, Sql.Open());
    EXPECT_KES_ERROR(30142, Sql.Prepare());
    Sql.SetSQL("INSERT INTO games (Name) VALUES ('Zork')");
    EXPECT_KES_ERROR(20001, Sql.Open());
    EXPECT_EQ(Games.RecordCount(), 6);
    EXPECT_EQ(Sql.Database(), nullptr);

    Sql.SetSQL("SELECT * FROM games");
    Sql.Open();
    EXPECT_KES_ERROR(30141, Sql.Prepare());
    EXPECT_THROW(Sql.ExecSQL(), platform::EDatabaseError);
    Sql.UnPrepare();
    EXPECT_FALSE(Sql.Active());
}

TEST_F(Query, CountsTheRowsOfAllItsStatements) {
    EXPECT_EQ(Sql.RowsAffected(), -1);
    Sql.SetSQL("UPDATE games SET [Year] = [Year] + 1 WHERE [Year] = ?; DELETE FROM games WHERE Id = ?");
    Sql.Params()[0].SetValue(1978);
    Sql.Params()[1].SetValue(1);
    Sql.Prepare();
    Sql.ExecSQL();
    EXPECT_TRUE(Sql.Prepared());
    Sql.UnPrepare();
    EXPECT_EQ(Sql.RowsAffected(), 3);
}

TEST_F(Query, BindsParametersByTheirTypes) {
    Sql.SetSQL(
        "CREATE TABLE t (b BLOB, m MEMO, w WIDEMEMO, y BYTES(2), t TIME, d DATE, s VARCHAR(9), n INTEGER);"
        "INSERT INTO t VALUES (:b, :m, :w, :y, :t, :d, :s, :n)");
    Sql.ParamByName("b").SetValue(test::FromHex("000102"));
    Sql.ParamByName("m").SetValue("popis", platform::ftMemo);
    Sql.ParamByName("w").SetValue("日本", platform::ftWideMemo);
    Sql.ParamByName("y").SetValue(test::FromHex("00FF"), platform::ftBytes);
    Sql.ParamByName("t").SetValue(platform::EncodeTime({4, 5, 6}), platform::ftTime);
    Sql.ParamByName("d").SetValue(platform::EncodeDate({2001, 2, 3}));
    Sql.ParamByName("s").SetValue("it's :n");
    Sql.ExecSQL();

    Sql.SetSQL("SELECT * FROM t WHERE s = :s");
    Sql.Open();
    EXPECT_EQ(Sql.Field(0).AsBytes(), test::FromHex("000102"));
    EXPECT_EQ(Sql.Field(1).AsString() + Sql.Field(2).AsString(), "popis日本");
    EXPECT_EQ(Sql.Field(3).AsBytes(), test::FromHex("00FF"));
    EXPECT_EQ(Sql.Field(4).AsString() + " " + Sql.Field(5).AsString(), "4:05:06 3.2.2001");
    EXPECT_TRUE(Sql.Field(7).IsNull());

    Sql.Close();
    Sql.ParamByName("s").DataType = platform::ftFMTBcd;
    EXPECT_KES_ERROR(30289, Sql.Open());
}

TEST_F(Query, RunsAgainOnRefreshUnlessItIsLive) {
    Sql.SetSQL("SELECT [Year], COUNT(*) n FROM games GROUP BY [Year]");
    Sql.Open();
    EXPECT_TRUE(Sql.ReadOnly);
    Games.Delete();
    Sql.Refresh();
    EXPECT_EQ(Column(Sql, "n"), "2 1 1");
    Sql.SetFilter("n = 1");
    Sql.SetFiltered(true);
    EXPECT_EQ(Column(Sql, "Year"), "1980 1985");

    TKESQuery live("db", "SELECT Notes, Name FROM games WHERE [Year] = 1978 ORDER BY Name");
    live.RequestLive = true;
    live.Open();
    live.Edit();
    live.FieldByName("Notes").SetAsString("rope");
    live.Refresh();
    EXPECT_EQ(Column(live, "Name"), "Hangman Chess");
    EXPECT_EQ(Games.Lookup("Name", "Hangman", "Notes").AsString(), "rope");
}

TEST_F(Query, TakesUnboundParametersFromItsMaster) {
    platform::TDataSource master;
    master.SetDataSet(&Games);
    Sql.SetSQL("SELECT Name, [Year] FROM games WHERE [Year] = :Year AND Id <> :Id AND Id BETWEEN :low AND :low + 1");
    Sql.ParamByName("Id").SetValue(3);
    Sql.ParamByName("low").SetValue(1);
    Sql.SetDataSource(&master);
    Sql.Open();
    EXPECT_EQ(Column(Sql, "Name"), "Pong");
    Games.Next();
    EXPECT_EQ(Column(Sql, "Name"), "Chess");
    EXPECT_EQ(Sql.GetDetailLinkFields().DetailFields, std::vector{&Sql.FieldByName("Year")});
}

}  // namespace
}  // namespace kes
