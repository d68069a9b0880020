// The input is a database file. It is opened, read by every index, changed, repaired and emptied.

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/disk/tables/table_files.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "tests/fuzz/targets/fuzz_target.hpp"
#include "tests/fuzz/targets/sandbox.hpp"
#include "tests/support/files.hpp"

namespace test {
namespace {

using platform::Format;

constexpr std::size_t PreambleSize = 380;
constexpr std::size_t PageSize = 200;
constexpr std::size_t EncryptedOffset = 43;
/// A byte of the file header that the engine does not use. Its lowest bit asks for a multi-user connection.
constexpr std::size_t ModeOffset = 44;

/// Each seed has one table, so that a run is short and a change seldom falls where it does not matter. The first
/// column is always a number.
constexpr struct {
    const char* Columns;
    const char* Values;
    int RowCount;
} SeedTables[] = {
    {"n INTEGER PRIMARY KEY, s VARCHAR(24), INDEX (s NOCASE DESC)", "n || ' has a long title, ' || n", 16},
    {"n BYTE, w WIDESTRING(22) UNIQUE", "'Twenty letters agree' || n", 9},
    {"n SMALLINT, b BLOB", "SUBSTRING(:long, 1, n * n * n * 5)", 5},
    {"n WORD, z MEMO BLOBCOMPRESSIONALGORITHM ZLIB BLOBCOMPRESSIONMODE 1 BLOBBLOCKSIZE 90, w WIDEMEMO",
     "SUBSTRING(:long, 1, n * n * 30), n", 3},
    {"n LARGEINT MINVALUE 0 MAXVALUE 500, a AUTOINC, f EXTENDED DEFAULT 0.5, c CURRENCY NOT NULL, b BOOLEAN, "
     "d DATE DEFAULT NOW, t TIME, ts TIMESTAMP, y VARBYTES(2), INDEX (f, d), INDEX (ts, b)",
     "NULL, n, n, TRUE, NOW, NOW, NOW, MIMETOBIN('AQI=')", 3},
};

/// Stores the definitions of the tables uncompressed, as the format allows. No change of a compressed file would get
/// past its checksum.
void UnpackDefinitions(kes::TKESDatabase& database) {
    kes::TKESDiskDatabaseData& data = *dynamic_cast<kes::TKESLocalSession&>(*database.Handle()).DiskDatabaseData();
    const kes::TKESByteLock lock = data.LockTables();
    for (const kes::TKESTableListItem& item : data.TableListFile().Load()) {
        const auto file = kes::TKESTableFiles(data.PageManager(), item).Metadata();
        file.WriteFile(kes::SystemSessionID, file.ReadFile(kes::SystemSessionID));
    }
    data.PageManager().ApplyChanges(kes::SystemSessionID);
}

std::string MakeFile(const std::string& columns, const std::string& values, int rowCount, const char* password) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("db", "seed");
    database.Password = password;
    database.PageSize = PageSize;
    database.PageCountInExtent = 2;
    database.MaxConnections = 3;
    database.CreateDatabase();

    std::string sql = Format("CREATE TABLE t (%s); CREATE TABLE MEMORY numbers (n INTEGER);", columns);
    for (int n = 1; n <= rowCount; ++n) sql += Format("INSERT INTO MEMORY numbers VALUES (%d);", n);
    kes::TKESQuery query("db", sql + Format("INSERT INTO t SELECT n, %s FROM MEMORY numbers", values));
    for (platform::TParam& parameter : query.Params()) parameter.SetValue(std::string(700, 'x'));
    query.ExecSQL();
    UnpackDefinitions(database);
    database.Close();
    database.TruncateDatabase();
    return FileContent("seed");
}

/// One run over an open database.
class TVisit {
public:
    TVisit(kes::TKESDatabase& database, TAttempts& attempt) : LDatabase(database), LAttempt(attempt) {}

    void Run() {
        // A table list that does not read leaves the database open for its repair.
        std::vector<std::string> names;
        LAttempt([&] { names = LDatabase.GetTablesList(); });
        for (const std::string& name : names) {
            kes::TKESTable table("db", name);
            if (!LAttempt([&] { table.Open(); })) continue;
            Read(table);
            Change(table);
        }
        LAttempt([&] { LDatabase.Close(); });
        std::string log;
        LAttempt([&] { LDatabase.RepairDatabase("repaired", log); });
        for (const std::string& name : names) {
            LAttempt([&] { kes::TKESTable("db", name).EmptyTable(); });
            LAttempt([&] { kes::TKESTable("db", name).DeleteTable(); });
        }
        LAttempt([&] { LDatabase.Close(); });
        LAttempt([&] { LDatabase.TruncateDatabase(); });
    }

private:
    void Read(kes::TKESTable& table) {
        LAttempt([&] {
            for (; !table.Eof(); table.Next()) {
                for (const platform::TField* field : table.Fields()) LAttempt([&] { field->AsString(); });
            }
        });
        LAttempt([&] { Navigate(table); });
        for (const platform::TIndexDef& index : platform::TIndexDefs(table.IndexDefs())) {
            LAttempt([&] {
                table.SetIndexName(index.Name);
                for (table.First(); !table.Eof();) table.Next();
                Navigate(table);
                const platform::TVariant key = table.GetIndexKeyField(0).Value();
                table.FindKey({key});
                table.SetRange({key}, {key});
                table.RecordCount();
                table.CancelRange();
            });
        }
        LAttempt([&] { kes::TKESQuery("db", "SELECT * FROM t WHERE n > 2 AND n < 5 ORDER BY n DESC").Open(); });
        LAttempt([&] { table.Locate("n", 3); });
        LAttempt([&] {
            // Through a temporary index.
            kes::TKESQuery query("db", "SELECT DISTINCT n FROM t ORDER BY n DESC");
            query.RequestLive = true;
            query.Open();
            query.Last();
        });
    }

    static void Navigate(kes::TKESTable& table) {
        for (table.Last(); !table.Bof();) table.Prior();
        table.SetRecNo(table.RecordCount() / 2 + 1);
        table.RecNo();
    }

    void Change(kes::TKESTable& table) {
        const auto post = [&](int n) {
            for (platform::TField* field : table.Fields()) {
                if (field->IsBlob()) field->SetAsString(std::string(n * 2, 'y'));
                if (!field->IsBlob() && (field->Required() || field->Index() == 0)) field->SetAsInteger(n);
                if (field->Size() > 20 && !field->IsBlob()) field->SetAsInteger(n);
            }
            table.Post();
        };
        const std::function<void()> changes[] = {
            [&] { table.Append(), post(20); },
            [&] { table.First(), table.Edit(), post(120); },
            [&] { table.Last(), table.Delete(); },
            [&] { LDatabase.StartTransaction(); },
            [&] { table.Append(), post(121), table.Append(), post(22); },
            [&] { kes::TKESQuery("db", "DELETE FROM t WHERE n > 3 AND n < 14").ExecSQL(); },
            [&] { LDatabase.Commit(false); },
            [&] { table.Close(), table.AddIndex("added", "n"); },
            [&] { table.DeleteAllIndexes(); },
        };
        for (const auto& change : changes) {
            if (!LAttempt(change)) LAttempt([&] { table.Cancel(); });
        }
    }

    kes::TKESDatabase& LDatabase;
    TAttempts& LAttempt;
};

class TDatabaseTarget final : public TFuzzTarget {
public:
    std::vector<std::string> Seeds() override {
        std::vector<std::string> seeds;
        for (const auto& table : SeedTables) seeds.push_back(MakeFile(table.Columns, table.Values, table.RowCount, ""));
        seeds.push_back(MakeFile(SeedTables[2].Columns, SeedTables[2].Values, 3, Password));
        seeds.push_back(seeds.front());
        seeds.back()[ModeOffset] = 1;
        return seeds;
    }

    /// Keeps every byte in its place: after an insertion no page would be where it belongs.
    std::string Mutate(std::string input, TMutator& mutator) override {
        if (input.size() < PreambleSize + PageSize) return mutator.ChangeBlindly(input, input.size() + 1);
        if (mutator.OneIn(200)) return input.substr(0, mutator.Below(input.size()));

        const std::size_t pageCount = (input.size() - PreambleSize) / PageSize;
        const auto somePage = [&] { return PreambleSize + mutator.Below(pageCount) * PageSize; };
        if (mutator.OneIn(30)) return input.replace(somePage(), PageSize, input.substr(somePage(), PageSize));

        // Most of what steers the engine lies near the start of the file, and of the data of a page.
        const std::size_t places[] = {16 + mutator.Below(32), mutator.Below(PreambleSize), somePage() + 8,
                                      somePage() + 10, somePage() + mutator.Below(40)};
        const std::size_t offset =
            mutator.OneIn(5) ? mutator.OneOf(places) : somePage() + 40 + mutator.Below(mutator.OneIn(2) ? 36 : 152);
        const std::int64_t numbers[] = {0, -1, 0x7F, 0x7FFF, 0x7FFFFFFF, INT32_MIN, INT64_MAX, INT64_MIN};
        const std::int64_t number = mutator.OneIn(2) ? mutator.OneOf(numbers) : mutator.Below(pageCount + 2);
        const std::size_t size = 1U << mutator.Below(4);
        const std::string bytes = mutator.OneIn(2)
                                      ? mutator.ChangeBlindly(input.substr(offset, size), size)
                                      : std::string(platform::CharsOf(std::as_bytes(std::span(&number, 1))), 0, size);
        return input.replace(offset, bytes.size(), bytes);
    }

    int Run(std::string_view input) override {
        PutFile("./input", input);
        const kes::TKESEngine engine;
        kes::TKESDatabase database("db", "input");
        if (input.size() > ModeOffset) {
            if (input[EncryptedOffset] != 0) database.Password = Password;
            database.MultiUser = (input[ModeOffset] & 1) != 0;
        }
        TAttempts attempt;
        if (attempt([&] { database.Open(); })) TVisit(database, attempt).Run();
        return attempt.RefusedCount;
    }

private:
    static constexpr const char* Password = "heslo";

    TSandbox FSandbox;
};

}  // namespace

std::unique_ptr<TFuzzTarget> MakeDatabaseTarget() {
    return std::make_unique<TDatabaseTarget>();
}

}  // namespace test
