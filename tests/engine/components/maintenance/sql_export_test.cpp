#include "engine/components/maintenance/sql_text.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"
#include "tests/engine/components/maintenance/maintenance_fixture.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

class SqlExport : public TMaintenanceFixture {};

TEST_F(SqlExport, WritesWhatTheOptionsAskFor) {
    Games.AdvFieldDefs() = {{"Inc", aftAutoInc},
                            {"Title", aftString, 50, true},
                            {"Price", aftDouble},
                            {"Picture", aftBlob, 0, false, acaZLIB, 6}};
    Games.AdvIndexDefs() = {{"pk", "Inc", {platform::ixPrimary}}, {"i", "Title;Price", {}, "Price", "Title"}};
    Games.CreateTable();
    Games.Open();
    Games.AppendRecord({{}, "it's", 1.5, test::FromHex("010203")});
    Games.AppendRecord({{}, "b"});
    EXPECT_EQ(DatabaseErrorOf([&] { Games.ExportToSQL(); }), "Cannot perform this operation on an open dataset");
    Games.Close();

    EXPECT_EQ(
        Games.ExportToSQL(),
        "DROP TABLE games;\r\nCREATE TABLE games (\r\n  Inc AUTOINC,\r\n  Title VARCHAR(50) NOT NULL,\r\n"
        "  Price FLOAT,\r\n  Picture BLOB, \r\n  PRIMARY KEY pk (Inc), \r\n  INDEX i (Title NOCASE, Price DESC)\r\n"
        ");\r\n\r\n");
    Games.ExportToSqlOptions = {.Structure = false, .Data = true, .FieldNamesInInserts = true};
    EXPECT_EQ(Games.ExportToSQL(),
              "INSERT INTO games (Inc, Title, Price, Picture) values (1, 'it''s', 1.5, MimeToBin('AQID'));\r\n"
              "INSERT INTO games (Inc, Title, Price, Picture) values (2, 'b', NULL, NULL);\r\n\r\n");
    Games.ExportToSqlOptions = {.AddDropTable = false, .BlobSettings = true};
    const std::string script = Games.ExportToSQL();
    EXPECT_TRUE(script.starts_with("CREATE"));
    EXPECT_NE(script.find("BLOB BLOBBlockSize 102400 BLOBCompressionAlgorithm ZLIB BLOBCompressionMode 6,"),
              script.npos);
}

TEST(SqlText, QuotesEveryNameThatIsNotOnePlainWord) {
    for (const char* name : {"Název", "C_PK$a$b", "_1"}) EXPECT_EQ(QuoteSqlName(name), name);
    for (const std::string name : {"A-D", "a b", "date", "1st", "a;b", "a.b", "f(x)", "a,b", ":a", "[a]"}) {
        EXPECT_EQ(QuoteSqlName(name), "'" + name + "'");
    }
    EXPECT_EQ(QuoteSqlName("it's"), "'it''s'");
}

TEST(SqlText, WritesAMemoWithAZeroAsBytes) {
    TKESVariant memo;
    memo.SetData(test::FromHex("610062"), bftClob);
    EXPECT_EQ(SqlValueText(memo, aftMemo), "MimeToBin('YQBi')");
}

TEST_F(SqlExport, GivesAScriptThatMakesTheSameTableAgain) {
    CreateEverything();
    Everything.RenameTable("all; 'of' it");
    const auto before = Snapshot("db", Everything.TableName());
    Everything.ExportToSqlOptions = {.BlobSettings = true, .Data = true, .FieldNamesInInserts = true};
    Everything.ExportToSQL(Folder / "script.sql");
    Everything.EmptyTable();

    TKESQuery("db", platform::ToUtf8(platform::AnsiOf(platform::ReadFile(Folder / "script.sql")))).ExecSQL();
    EXPECT_EQ(Snapshot("db", Everything.TableName()), before);
}

TEST_F(SqlExport, KeepsDefaultsAndBoundsOfEveryKind) {
    const auto newRecord = [&] {
        Games.Open();
        Games.Append();
        const auto values = Games.FieldValues("a;b;c;d;e;f;g;h");
        Games.Close();
        return values;
    };
    TKESQuery(
        "db",
        "CREATE TABLE games (a VARCHAR(9) DEFAULT 'x\"y''z', b FLOAT DEFAULT -1.5 MINVALUE -2.5, c MEMO DEFAULT 'm n',"
        "d DATE DEFAULT DATE '2020-01-02' MAXVALUE '2030-12-31', e LOGICAL DEFAULT TRUE, f TIME DEFAULT TIME "
        "'01:02:03',"
        "g VARCHAR(9) DEFAULT ('NOW'), h DATETIME DEFAULT NOW)")
        .ExecSQL();
    const auto before = newRecord();
    const std::string script = Games.ExportToSQL();
    TKESQuery("db", script).ExecSQL();
    EXPECT_EQ(newRecord(), before) << script;
    EXPECT_EQ(Games.ExportToSQL(), script);
}

TEST_F(SqlExport, LeavesTheOldFileWhenACharacterCannotBeWritten) {
    Games.AdvFieldDefs() = {{"Name", aftWideString, 9}};
    Games.CreateTable();
    Games.Open();
    Games.AppendRecord({"Тетрис"});
    Games.Close();
    Games.ExportToSqlOptions.Data = true;
    platform::WriteFile(Folder / "script.sql", test::FromHex("2a"));

    EXPECT_THROW(Games.ExportToSQL(Folder / "script.sql"), platform::EConvertError);
    EXPECT_EQ(platform::ReadFile(Folder / "script.sql"), test::FromHex("2a"));
    EXPECT_THROW(Games.ExportToSQL(File), platform::EDatabaseError);
    EXPECT_EQ(FileNames(), "script.sql test.ner");
    EXPECT_NE(Games.ExportToSQL().find("('Тетрис')"), std::string::npos);
}

}  // namespace
}  // namespace kes
