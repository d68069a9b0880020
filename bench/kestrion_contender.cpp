#include <span>
#include <stdexcept>

#include "bench/contender.hpp"
#include "engine/engine.hpp"

namespace kes::bench {
namespace {

constexpr const char* DatabaseName = "bench";

void AddRecord(platform::TDataSet& dataSet, TAnswer& answer) {
    for (const platform::TField* field : dataSet.Fields()) {
        if (field->DataType() == platform::ftString) {
            answer.Add(field->AsString());
        } else {
            answer.Add(field->AsLargeInt());
        }
    }
    answer.EndRow();
}

/// Works through the components, as a program would.
class TKestrionContender final : public TContender {
public:
    TKestrionContender(const std::filesystem::path& file, const TMode& mode, const TSampleData& data)
        : LData(data), FDatabase(DatabaseName, file) {
        FDatabase.Password = mode.Password;
        FDatabase.CryptoAlgorithm = craRijndael_128;
        FDatabase.MultiUser = mode.MultiUser;
        FDatabase.CreateDatabase();
        FDatabase.Open();
        TKESQuery(DatabaseName,
                  "CREATE TABLE t (id INTEGER, grp INTEGER, name VARCHAR(25), PRIMARY KEY t_id (id));"
                  "CREATE INDEX t_name ON t (name);"
                  "CREATE TABLE g (grp INTEGER, label VARCHAR(25), PRIMARY KEY g_grp (grp));"
                  "CREATE TABLE b (id INTEGER, content BLOB, PRIMARY KEY b_id (id))")
            .ExecSQL();

        TKESTable groups(DatabaseName, "g");
        groups.Open();
        for (int group = 0; group < TSampleData::GroupCount; ++group)
            groups.AppendRecord({group, TSampleData::LabelOf(group)});
    }

    TAnswer BulkInsert() override {
        FDatabase.StartTransaction();
        const TAnswer answer = Insert(LData.Rows);
        FDatabase.Commit(false);
        return answer;
    }

    TAnswer AutoInsert() override { return Insert(LData.ExtraRows); }

    TAnswer Lookup() override {
        TKESTable table(DatabaseName, "t");
        table.SetIndexName("t_id");
        table.Open();
        TAnswer answer;
        for (const int id : LData.IDsToFind) {
            if (table.FindKey({id})) AddRecord(table, answer);
        }
        return answer;
    }

    TAnswer Browse(std::int64_t rowLimit) override {
        TKESTable table(DatabaseName, "t");
        table.SetIndexName("t_name");
        table.Open();
        if (!table.Handle()->LockTable(ltS, {})) throw std::runtime_error("The table is locked");
        TAnswer answer;
        for (; !table.Eof() && answer.RowCount() < rowLimit; table.Next()) AddRecord(table, answer);
        table.Handle()->UnlockTable(ltS);
        return answer;
    }

    TAnswer WriteBlobs() override {
        TKESTable table(DatabaseName, "b");
        table.Open();
        TAnswer answer;
        for (int id = 0; id < LData.BlobCount; ++id) {
            table.Append();
            table.Field(0).SetAsInteger(id);
            table.Field(1).SetAsBytes(LData.Blob(id));
            table.Post();
            answer.EndRow();
        }
        return answer;
    }

    TAnswer ReadBlobs() override {
        TKESTable table(DatabaseName, "b");
        TAnswer answer;
        for (table.Open(); !table.Eof(); table.Next()) {
            LData.CheckBlob(table.Field(0).AsInteger(), table.Field(1).AsBytes());
            answer.EndRow();
        }
        return answer;
    }

    // No table is open between two workloads, so none of them finds a temporary index of an earlier one.
    TAnswer Query(const std::string& sql, TAnswer::TOrder order) override {
        TKESQuery query(DatabaseName, sql);
        TAnswer answer(order);
        for (query.Open(); !query.Eof(); query.Next()) AddRecord(query, answer);
        return answer;
    }

    void Open() override { FDatabase.Open(); }
    void Close() override { FDatabase.Close(); }

private:
    static TAnswer Insert(std::span<const TRow> rows) {
        TKESTable table(DatabaseName, "t");
        table.Open();
        TAnswer answer;
        for (const TRow& row : rows) {
            table.Append();
            table.Field(0).SetAsInteger(row.ID);
            table.Field(1).SetAsInteger(row.Group);
            table.Field(2).SetAsString(row.Name);
            table.Post();
            answer.EndRow();
        }
        return answer;
    }

    const TSampleData& LData;
    TKESDatabase FDatabase;
};

}  // namespace

std::unique_ptr<TContender> MakeKestrionContender(const std::filesystem::path& file, const TMode& mode,
                                                  const TSampleData& data) {
    return std::make_unique<TKestrionContender>(file, mode, data);
}

}  // namespace kes::bench
