#include <string>

#include "tests/engine/sql/sql_fixture.hpp"
#include "tests/support/failure_text.hpp"

namespace kes {
namespace {

using SqlSyntax = TSqlFixture;

std::string Repeated(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

TEST_F(SqlSyntax, EachMistakeHasItsCode) {
    const struct {
        int code;
        const char* sql;
    } cases[] = {
        // clang-format off
        {30145, "; -- nothing"}, {30153, "BEGIN"}, {30154, "hello"}, {30147, "CREATE VIEW v"}, {30148, "CREATE"},
        {30149, "DROP VIEW v"}, {30150, "DROP"}, {30151, "ALTER INDEX i"}, {30152, "ALTER"}, {30353, "RENAME"},

        {30158, "SELECT TOP x * FROM t"}, {30159, "SELECT TOP 1, * FROM t"}, {30160, "SELECT FROM t"},
        {30162, "SELECT a AS 1 FROM t"}, {30165, "SELECT a INTO 1 FROM t"}, {30166, "SELECT a INTO d.( ) FROM t"},
        {30166, "SELECT a INTO \"db\".FROM t"}, {30184, "SELECT 1"}, {30161, "SELECT a FROM"}, {30180, "SELECT a FROM 1"}, {30181, "SELECT a FROM t, 1"},
        {30177, "SELECT a FROM t AS 1"}, {30178, "SELECT a FROM t PASSWORD x"}, {30179, "SELECT a FROM ()"},
        {20260, "SELECT a FROM t 'x'"}, {20260, "SELECT a FROM t LIMIT 1"}, {30185, "SELECT a FROM t GROUP a"},
        {10409, "SELECT a FROM t GROUP BY a + 1"}, {10410, "SELECT a FROM t GROUP BY a, 1"},
        {30188, "SELECT a FROM t ORDER a"}, {30187, "SELECT a FROM t ORDER BY -a"},
        {30189, "SELECT a FROM t ORDER BY a, -a"}, {30186, "SELECT a FROM t ORDER BY t.*"},
        {30168, "SELECT a FROM t CROSS u"}, {30171, "SELECT a FROM t LEFT u"}, {30174, "SELECT a FROM t FULL OUTER u"},
        {30175, "SELECT a FROM t INNER OUTER JOIN u"}, {30176, "SELECT a FROM t JOIN 1"},
        {30167, "SELECT a FROM t JOIN u USING a"}, {10408, "SELECT a FROM t JOIN u USING ()"},
        {10406, "SELECT a FROM t JOIN u USING (a, 1)"}, {30194, "SELECT a FROM t UNION u"},
        {30193, "SELECT a FROM t UNION CORRESPONDING BY a"},

        {30205, "INSERT"}, {30206, "INSERT t"}, {30207, "INSERT INTO 1"}, {30493, "INSERT INTO \"db\".VALUES (1)"}, {30209, "INSERT INTO t"},
        {30210, "INSERT INTO t PASSWORD x"}, {2156, "INSERT INTO t (1)"}, {30212, "INSERT INTO t (a b)"},
        {30213, "INSERT INTO t (a)"}, {30214, "INSERT INTO t VALUES 1"}, {30357, "INSERT INTO t VALUES (1, )"},
        {20256, "INSERT INTO t (SELECT a FROM t, t 1)"}, {30217, "UPDATE 1"}, {30220, "UPDATE t x y"},
        {30221, "UPDATE t x SET x.a = 1"}, {30223, "UPDATE t SET a = 1,"}, {30494, "UPDATE t SET (a b)"},
        {30495, "UPDATE t SET (a) (SELECT a FROM t)"}, {30497, "UPDATE t SET (a) ="}, {30184, "DELETE t"},

        {30249, "CREATE TABLE"}, {30486, "CREATE TABLE IF EXISTS t"}, {30226, "CREATE TABLE t"},
        {30227, "CREATE TABLE t ()"}, {30228, "CREATE TABLE t (a)"}, {30232, "CREATE TABLE t (a INT)"},
        {30233, "CREATE TABLE t (a VARCHAR)"}, {30235, "CREATE TABLE t (a CHAR(x))"},
        {30236, "CREATE TABLE t (a CHAR(1, 2))"}, {30229, "CREATE TABLE t (a FLOAT(5))"},
        {2011, "CREATE TABLE t (a DATE NOT UNIQUE)"}, {30237, "CREATE TABLE t (a DATE NOT x)"},
        {30295, "CREATE TABLE t (a AUTOINC(LASTVALUE 5))"}, {30294, "CREATE TABLE t (a AUTOINCBYTE(WORD))"},
        {30292, "CREATE TABLE t (a AUTOINC(INCREMENT x))"},
        {30291, "CREATE TABLE t (a AUTOINC(INCREMENT 99999999999999999999))"},
        {30297, "CREATE TABLE t (a INTEGER DEFAULT 1 / 0)"}, {30297, "CREATE TABLE t (a INTEGER DEFAULT b)"},
        {30299, "CREATE TABLE t (a DATE DEFAULT NOW DEFAULT 5)"}, {30267, "CREATE TABLE t (a DATE, UNIQUE (a))"},
        {30268, "CREATE TABLE t (a DATE, UNIQUE KEY (a))"}, {30269, "CREATE TABLE t (a DATE, INDEX 1)"},
        {30274, "CREATE TABLE t (a DATE, INDEX (a, 1))"}, {30246, "CREATE TABLE t (a DATE) x"},
        {30246, "DROP TABLE t, u"}, {30485, "DROP TABLE IF t"}, {30490, "TRUNCATE"}, {30252, "ALTER TABLE t CREATE"},
        {30226, "ALTER TABLE t ADD a DATE"}, {30352, "ALTER TABLE t RENAME a b"}, {30355, "RENAME t"},
        {30270, "CREATE INDEX i t"}, {30273, "CREATE INDEX i ON t"}, {30275, "CREATE INDEX i ON t (a, PASSWORD x)"},
        {20260, "CREATE INDEX i ON t (a) WHERE a > 0"}, {30498, "DROP INDEX i"}, {30281, "DROP INDEX t."},
        {30459, "START"}, {30460, "START WORK"},
        // clang-format on
    };
    for (const auto& c : cases) EXPECT_KES_ERROR(c.code, Execute(c.sql)) << c.sql;
}

TEST_F(SqlSyntax, AMessageNamesTheTokenAndItsPlace) {
    EXPECT_RAISES_WITH("End of SQL command expected, but 'y' found at line 2, column 12",
                       Execute("SELECT a\n  FROM t x y"));
    EXPECT_RAISES_WITH("the number of field values: 2 <> 1. Found at line 1, column 39",
                       Execute("INSERT INTO t (a, b) VALUES (1, 2), (3)"));
}

TEST_F(SqlSyntax, DeepAndLongStatementsRunOrAreRefused) {
    Execute("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)");
    const struct {
        const char* head;
        const char* opening;
        const char* middle;
        const char* closing;
        int limitCode;
    } shapes[] = {
        {"", "(", "SELECT a FROM t", ")", 30507},
        {"SELECT a FROM ", "(", "t", ")", 30507},
        {"SELECT a FROM ", "(SELECT a FROM ", "t", ")", 30507},
        {"", "SELECT (", "SELECT a FROM t", ") FROM t", 30507},
        {"", "SELECT a FROM t WHERE a IN (", "SELECT a FROM t", ")", 30507},
        {"SELECT a FROM t", " JOIN t", "", "", 30507},
        {"SELECT a FROM t", " NATURAL JOIN t", "", "", 30508},
        {"SELECT a FROM t", ", t", "", "", 30508},
        {"SELECT a FROM t", " UNION SELECT a FROM t", "", "", 30508},
    };
    for (const auto& shape : shapes) {
        const auto sql = [&](int count) {
            return shape.head + Repeated(shape.opening, count) + shape.middle + Repeated(shape.closing, count);
        };
        EXPECT_EQ(Rows(sql(shape.limitCode == 30508 ? 999 : 100)), "1") << shape.opening;
        EXPECT_KES_ERROR(shape.limitCode, Execute(sql(5000))) << shape.opening;
    }
}

TEST_F(SqlSyntax, ColumnsCannotDoubleWithoutEnd) {
    Execute("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)");
    const auto doubled = [](int count) {
        return "SELECT COUNT(*) FROM " + Repeated("(SELECT t.*, t.* FROM ", count) + "t" + Repeated(") t", count);
    };
    EXPECT_EQ(Rows(doubled(8)), "1");
    EXPECT_KES_ERROR(30509, Execute(doubled(40)));
}

}  // namespace
}  // namespace kes
