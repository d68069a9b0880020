#include <string>

#include "tests/engine/sql/sql_fixture.hpp"

namespace kes {
namespace {

class Select : public TSqlFixture {
protected:
    Select() {
        Execute(
            "CREATE TABLE t (id AUTOINC, a INTEGER, s VARCHAR(5)); CREATE TABLE u (id AUTOINCBYTE, s CHAR(9));"
            "INSERT INTO t (a, s) VALUES (3, 'x'), (1, 'y'), (3, 'z'); INSERT INTO u (s) VALUES ('y')");
    }

    /// "name TYPE(size)" for each column.
    std::string Columns(const std::string& sql) {
        TKESQuery query("db", sql);
        query.Open();
        std::vector<std::string> columns;
        for (const TKESAdvFieldDef& def : query.AdvFieldDefs()) {
            const bool isGenerated = def.Name.starts_with("Expr{");
            columns.push_back((isGenerated ? "Expr" : def.Name) + " " +
                              std::string(AdvancedFieldTypeToSQLName(def.DataType)) +
                              (def.Size > 0 ? "(" + std::to_string(def.Size) + ")" : ""));
        }
        return platform::Join(columns, ", ");
    }
};

TEST_F(Select, NamesAndTypesItsColumns) {
    const struct {
        const char* sql;
        const char* columns;
    } cases[] = {
        {"SELECT * FROM t", "id INTEGER, a INTEGER, s STRING(5)"},
        {"SELECT A, a AS x, a + 0.5, a, a AS x FROM t", "A INTEGER, x INTEGER, Expr FLOAT, a_1 INTEGER, x_1 INTEGER"},
        {"SELECT t.id, u.id, u.s FROM t, u", "id INTEGER, id_1 AUTOINCBYTE, s CHAR(9)"},
        {"SELECT u.* FROM t LEFT JOIN u ON t.id = u.id", "id_1 BYTE, s_1 CHAR(9)"},
        {"SELECT z.* FROM t, t y, t z WHERE t.id = y.id AND y.id = z.id",
         "id_12 INTEGER, a_12 INTEGER, s_12 STRING(5)"},
        {"SELECT s AS x, id FROM t UNION SELECT s, id FROM u", "x STRING(9), id INTEGER"},
    };
    for (const auto& c : cases) EXPECT_EQ(Columns(c.sql), c.columns) << c.sql;
}

TEST_F(Select, IsLiveOnlyOverPlainColumnsOfOneTable) {
    const struct {
        const char* sql;
        bool isLive;
        const char* rows;
    } cases[] = {
        {"SELECT s AS x, id FROM t WHERE a = 3 ORDER BY x DESC", true, "z,3 x,1"},
        {"SELECT id FROM t WHERE EXISTS (SELECT * FROM u WHERE u.s = t.s)", true, "2"},
        {"SELECT DISTINCT a FROM t", true, "1 3"},
        {"SELECT DISTINCT a FROM t ORDER BY s DESC", false, "1 3"},
        {"SELECT a + 1 FROM t", false, "4 2 4"},
        {"SELECT a, a FROM t WHERE id = 1", false, "3,3"},
        {"SELECT TOP 1 a FROM t", false, "3"},
        {"SELECT a FROM t GROUP BY a", false, "1 3"},
        {"SELECT a FROM (SELECT a FROM t) d", false, "3 1 3"},
    };
    for (const auto& c : cases) {
        TKESQuery query("db", c.sql);
        query.RequestLive = true;
        query.Open();
        EXPECT_EQ(query.CanModify(), c.isLive) << c.sql;
        EXPECT_EQ(RowsOf(query), c.rows) << c.sql;
    }
}

TEST_F(Select, ALiveResultEditsTheTableWhileACopyLetsGoOfIt) {
    TKESQuery live("db", "SELECT s AS x, a FROM t WHERE a = 3");
    live.RequestLive = true;
    live.Open();
    TKESQuery copy("db", "SELECT s FROM t");
    copy.Open();

    live.Edit();
    live.FieldByName("x").SetAsString("new");
    live.FieldByName("a").SetAsInteger(4);
    live.Post();
    EXPECT_EQ(RowsOf(live), "z,3");
    EXPECT_EQ(Rows("SELECT s FROM t WHERE a = 4"), "new");

    live.Close();
    Execute("DROP TABLE t");
    EXPECT_EQ(RowsOf(copy), "x y z");
    copy.Close();
    EXPECT_TRUE(TKESDatabaseUse(Db.Session(), "TEMP").EngineSession().GetTablesList().empty());
}

TEST_F(Select, TakesNamesAndCountsFromParameters) {
    TKESQuery query("db", "SELECT TOP :count, :first x.s FROM :table :alias ORDER BY :column DESC");
    query.ParamByName("count").SetValue(1);
    query.ParamByName("first").SetValue(2);
    query.ParamByName("table").SetValue(platform::Quoted(File.string(), '"') + ".t");
    query.ParamByName("alias").SetValue("x");
    query.ParamByName("column").SetValue("id");
    query.Open();
    EXPECT_EQ(RowsOf(query), "y");
}

TEST_F(Select, AParameterServesTheSubqueriesOfAChangeEachTimeItRuns) {
    TKESQuery query("db", "UPDATE t SET a = (SELECT COUNT(*) + :add FROM t x WHERE x.a = :a) WHERE s <> :s");
    query.Prepare();
    for (const int add : {10, 20}) {
        query.ParamByName("add").SetValue(add);
        query.ParamByName("a").SetValue(3);
        query.ParamByName("s").SetValue("y");
        query.ExecSQL();
        EXPECT_EQ(query.RowsAffected(), 2);
    }
    // After the first run no a is 3, so the second counts none.
    EXPECT_EQ(Rows("SELECT a FROM t"), "20 1 20");
}

TEST_F(Select, StatementsReachTheTablesOfAnotherFile) {
    for (const std::string password : {"", "heslo"}) {
        TKESDatabase other("other", Folder / ("other" + password));
        other.Password = password;
        other.CreateDatabase();
        const std::string file = platform::Quoted(other.DatabaseFileName().string(), '"');
        const std::string table = file + ".t PASSWORD '" + password + "' ";
        Execute("CREATE TABLE " + table + "(a INTEGER); INSERT INTO " + table + "SELECT id FROM t");
        Execute("CREATE INDEX i ON " + table + "(a); DROP INDEX " + file + ".t.i PASSWORD '" + password + "'");
        Execute("UPDATE " + table + "SET a = a + (SELECT COUNT(*) FROM " + table + "); DELETE FROM " + table +
                "WHERE a = 5");
        EXPECT_EQ(Rows("SELECT * FROM " + table), "4 6");

        if (password.empty()) {
            Execute("SELECT s INTO " + file + ".t FROM t WHERE a = 1");
            EXPECT_EQ(Rows("SELECT * FROM " + table), "y");
        } else {
            EXPECT_KES_ERROR(10303, Execute("SELECT * FROM " + file + ".t"));
        }
    }
    EXPECT_EQ(Rows("SELECT a FROM t"), "3 1 3");
}

}  // namespace
}  // namespace kes
