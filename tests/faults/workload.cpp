#include "tests/faults/workload.hpp"

#include "engine/codecs/compression/crc32.hpp"
#include "engine/components/database.hpp"
#include "engine/components/engine_error.hpp"
#include "engine/components/query.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"
#include "tests/engine/storage/test_database.hpp"
#include "tests/support/bytes.hpp"

namespace kes {
namespace {

using platform::Format;

void CreateTable(TKESLocalSession& session, const std::string& name) {
    TKESTableDefs defs;
    defs.FieldDefs.AddField("id", aftInteger);
    defs.FieldDefs.AddField("title", aftString, 40);
    TKESFieldDef& memo = defs.FieldDefs.AddField("text", aftMemo);
    memo.BLOBCompressionAlgorithm = acaZLIB;
    memo.BLOBCompressionMode = 1;
    memo.BLOBBlockSize = 500;
    defs.FieldDefs.AddField("data", aftBlob);
    AddPrimaryKey(defs, {{"id"}});
    // The titles agree in more than the index keeps of them.
    defs.IndexDefs.Add(IndexOn("title", {{"title"}}));
    TKESLocalCursor(session, name).CreateTable(defs);
}

void FillRow(TKESCursor& cursor, int id, int version) {
    constexpr int dataSizes[] = {0, 30, 200, 0, 1500, 90, 0};
    const int seed = id + version;
    cursor.SetFieldValue(Number(id), 0);
    cursor.SetFieldValue(Text(Format("A title that is long: %d", seed * 37 % 50)), 1);
    cursor.SetFieldValue(Text(std::string(seed % 3 * 400, static_cast<char>('a' + seed % 26))), 2);
    cursor.SetFieldValue(Blob(test::SeededBytes(dataSizes[seed % 7], seed)), 3);
}

void Check(const TKESCursor& cursor, TKESRecordError result);

/// A row whose BLOB takes many pages, and whose id is its version.
void InsertLargeRow(TKESCursor& cursor, int id) {
    cursor.InternalInitRecord(cursor.CurrentRecordBuffer(), true);
    FillRow(cursor, id, 0);
    cursor.SetFieldValue(Blob(test::SeededBytes(40000, id)), 3);
    Check(cursor, cursor.InternalPost(true));
}

void Check(const TKESCursor& cursor, TKESRecordError result) {
    RaiseEngineError(result, cursor.ErrorMessage());
}

void MoveTo(TKESCursor& cursor, int recNo) {
    cursor.SetRecNo(recNo);
    if (cursor.GetRecordBuffer(grmCurrent) != grrOK) throw platform::EDatabaseError("Record not found");
}

void InsertRows(TKESCursor& cursor, int firstId, int count) {
    for (int id = firstId; id < firstId + count; ++id) InsertRow(cursor, id);
}

TStep Create(const std::string& table) {
    return {"create " + table, {table}, [=](TKESLocalSession& session) { CreateTable(session, table); }};
}

TStep Change(const std::string& name, const std::string& table, const std::function<void(TKESCursor&)>& change) {
    return {name, {table}, [=](TKESLocalSession& session) { change(*OpenCursor(session, table)); }};
}

enum class TEnd : std::uint8_t { Commit, CommitAndFlush, Rollback };

/// The steps as one transaction.
TStep Transaction(const std::vector<TStep>& steps, TEnd end = TEnd::Commit) {
    TStep whole{"transaction: " + steps.front().Name, {}, [=](TKESLocalSession& session) {
                    session.StartTransaction();
                    for (const TStep& step : steps) step.Run(session);
                    end == TEnd::Rollback ? session.Rollback() : session.Commit(end == TEnd::CommitAndFlush);
                }};
    for (const TStep& step : steps) whole.ChangedTables.insert(step.ChangedTables.begin(), step.ChangedTables.end());
    return whole;
}

/// Runs the statement as a program does, through a database component.
TStep Sql(const std::string& name, const std::string& table, const std::string& sql) {
    return {name,
            {table},
            [=](TKESLocalSession& session) {
                const TKESSessionSettings& settings = session.Settings();
                TKESDatabase database("workload", settings.DatabaseFileName);
                database.Password = platform::ToUtf8(settings.Password.Password);
                database.MultiUser = settings.MultiUser;
                database.SilentMode = true;
                database.Open();
                TKESQuery(database.DatabaseName(), sql).ExecSQL();
            },
            true};
}

TStep Restructure(TStep step) {
    step.IsRestructure = true;
    return step;
}

void DeleteManyInABatch(TKESCursor& cursor) {
    cursor.LockTable(ltRW, {});
    const platform::TScopeExit unlock([&] { cursor.UnlockTable(ltRW); });
    const platform::TScopeFail cancel([&] { cursor.CancelBatchUpdate(); });
    cursor.BeginBatchUpdate();
    for (int i = 0; i < 12; ++i) DeleteRow(cursor, 8);
    cursor.EndBatchUpdate();
}

}  // namespace

const std::vector<TStep>& Workload() {
    static const std::vector<TStep> steps = {
        Create("draft"),
        Create("still"),
        Transaction({Change("fill still", "still", [](TKESCursor& c) { InsertRows(c, 1, 9); })}),
        Create("games"),
        Create("notes"),
        Change("insert a row", "games", [](TKESCursor& c) { InsertRow(c, 1); }),
        Change("insert a large BLOB", "games", [](TKESCursor& c) { InsertRow(c, 4); }),
        Transaction({Change("fill games", "games", [](TKESCursor& c) { InsertRows(c, 5, 30); }),
                     Change("fill draft", "draft", [](TKESCursor& c) { InsertRows(c, 1, 5); }),
                     Change("fill notes", "notes", [](TKESCursor& c) { InsertRows(c, 1, 4); })}),
        Change("update a row", "games", [](TKESCursor& c) { UpdateRow(c, 2, 1); }),
        Change("delete a row", "notes", [](TKESCursor& c) { DeleteRow(c, 4); }),
        Change("add an index", "games",
               [](TKESCursor& c) { c.AddIndex(IndexOn("down", {{.FieldName = "id", .Descending = true}})); }),
        Transaction({Change("insert in vain", "notes", [](TKESCursor& c) { InsertRows(c, 10, 9); })}, TEnd::Rollback),
        Change("delete in a batch", "games", DeleteManyInABatch),
        {"rename a table",
         {"draft", "old"},
         [](TKESLocalSession& s) { TKESLocalCursor(s, "draft").RenameTable("old"); }},
        {"empty a table", {"notes"}, [](TKESLocalSession& s) { TKESLocalCursor(s, "notes").EmptyTable(); }},
        Transaction({Change("update games", "games", [](TKESCursor& c) { UpdateRow(c, 9, 3); }),
                     Change("refill notes", "notes", [](TKESCursor& c) { InsertRows(c, 2, 6); })},
                    TEnd::CommitAndFlush),
        Change("insert a BLOB of many pages", "still", [](TKESCursor& c) { InsertLargeRow(c, 50); }),
        Change("delete it, which shrinks the file", "still", [](TKESCursor& c) { DeleteRow(c, 10); }),
        Sql("update rows by SQL", "games", "UPDATE games SET title = 'renamed', data = NULL WHERE id > 20"),
        Sql("delete rows by SQL", "notes", "DELETE FROM notes WHERE id < 4"),
        Restructure(Sql("alter a table", "still", "ALTER TABLE still ADD (extra INTEGER)")),
        {"drop the first table", {"old"}, [](TKESLocalSession& s) { TKESLocalCursor(s, "old").DeleteTable(); }},
        Change("drop an index", "games", [](TKESCursor& c) { c.DeleteIndex("down"); }),
        {"truncate the file", {}, [](TKESLocalSession& s) { s.TruncateDatabase(); }},
    };
    return steps;
}

void InsertRow(TKESCursor& cursor, int id, int version) {
    cursor.InternalInitRecord(cursor.CurrentRecordBuffer(), true);
    FillRow(cursor, id, version);
    Check(cursor, cursor.InternalPost(true));
}

void UpdateRow(TKESCursor& cursor, int recNo, int version) {
    MoveTo(cursor, recNo);
    Check(cursor, cursor.InternalEdit());
    FillRow(cursor, ValueOf(cursor, 0).IsNull() ? 0 : ValueOf(cursor, 0).AsInteger() & 0xFFFF, version);
    Check(cursor, cursor.InternalPost(false));
}

void DeleteRow(TKESCursor& cursor, int recNo) {
    MoveTo(cursor, recNo);
    Check(cursor, cursor.InternalDelete());
}

void ForEachRow(TKESCursor& cursor, const std::function<void(const std::string&)>& visit) {
    cursor.InternalFirst();
    for (TKESGetRecordResult result; (result = cursor.GetRecordBuffer(grmNext)) != grrEOF;) {
        if (result != grrOK) throw platform::EDatabaseError("Record not found");
        std::string row;
        for (int fieldNo = 0; fieldNo < cursor.FieldDefs().Count(); ++fieldNo) {
            const TKESVariant value = ValueOf(cursor, fieldNo);
            row += value.IsNull() ? "- " : Format("%x ", CalculateCRC32(0, value.Content()));
        }
        visit(row);
    }
}

TContent ReadContent(TKESLocalSession& session) {
    TContent content;
    for (const std::string& name : session.GetTablesList()) {
        const auto cursor = OpenCursor(session, name);
        auto& items = content[name];
        ForEachRow(*cursor, [&](const std::string& row) { items.insert(row); });
        for (const TKESIndexDef& index : cursor->IndexDefs()) items.insert("index " + index.Name);
    }
    return content;
}

}  // namespace kes
