#include <span>
#include <stdexcept>

#include "bench/contender.hpp"
#include "bench/sqlite_library.hpp"
#include "engine/storage/pages/page_manager.hpp"

namespace kes::bench {
namespace {

/// That of our databases, with a cache of as many pages.
constexpr int PageSize = 4096;

/// Works through prepared statements.
class TSQLiteContender final : public TContender {
public:
    TSQLiteContender(std::filesystem::path file, const TMode& mode, const TSampleData& data)
        : FFile(std::move(file)),
          FMode(mode),
          LData(data),
          FLibrary(mode.IsEncrypted() ? "libsqlcipher.so.0" : "libsqlite3.so.0") {
        Open();
        Execute(
            "CREATE TABLE t (id INTEGER PRIMARY KEY, grp INTEGER, name VARCHAR(25));"
            "CREATE INDEX t_name ON t (name);"
            "CREATE TABLE g (grp INTEGER PRIMARY KEY, label VARCHAR(25));"
            "CREATE TABLE b (id INTEGER PRIMARY KEY, content BLOB)");
        const TStatement insert = Prepare("INSERT INTO g VALUES (?, ?)");
        for (int group = 0; group < TSampleData::GroupCount; ++group) {
            const std::string label = TSampleData::LabelOf(group);
            FLibrary.BindInteger(insert.get(), 1, group);
            FLibrary.BindText(insert.get(), 2, label.data(), static_cast<int>(label.size()), SQLITE_STATIC);
            Run(insert);
        }
    }

    TAnswer BulkInsert() override {
        Execute("BEGIN");
        const TAnswer answer = Insert(LData.Rows);
        Execute("COMMIT");
        return answer;
    }

    TAnswer AutoInsert() override { return Insert(LData.ExtraRows); }

    TAnswer Lookup() override {
        const TStatement select = Prepare("SELECT * FROM t WHERE id = ?");
        TAnswer answer;
        for (const int id : LData.IDsToFind) {
            FLibrary.BindInteger(select.get(), 1, id);
            if (Step(select)) AddRow(select, answer);
            FLibrary.Reset(select.get());
        }
        return answer;
    }

    TAnswer Browse(std::int64_t rowLimit) override {
        const TStatement select = Prepare("SELECT * FROM t ORDER BY name");
        TAnswer answer;
        while (answer.RowCount() < rowLimit && Step(select)) AddRow(select, answer);
        return answer;
    }

    TAnswer WriteBlobs() override {
        const TStatement insert = Prepare("INSERT INTO b VALUES (?, ?)");
        TAnswer answer;
        for (int id = 0; id < LData.BlobCount; ++id) {
            FLibrary.BindInteger(insert.get(), 1, id);
            FLibrary.BindBlob(insert.get(), 2, LData.Blob(id).data(), TSampleData::BlobSize, SQLITE_STATIC);
            Run(insert);
            answer.EndRow();
        }
        return answer;
    }

    TAnswer ReadBlobs() override {
        const TStatement select = Prepare("SELECT id, content FROM b");
        TAnswer answer;
        while (Step(select)) {
            LData.CheckBlob(static_cast<int>(FLibrary.ColumnInteger(select.get(), 0)), BytesIn(select, 1));
            answer.EndRow();
        }
        return answer;
    }

    TAnswer Query(const std::string& sql, TAnswer::TOrder order) override {
        const TStatement select = Prepare(sql);
        TAnswer answer(order);
        while (Step(select)) AddRow(select, answer);
        return answer;
    }

    void Open() override {
        sqlite3* connection = nullptr;
        const int result = FLibrary.Open(FFile.c_str(), &connection);
        FConnection.reset(connection);
        Check(result);
        if (FMode.IsEncrypted()) {
            Execute("PRAGMA key = '" + std::string(FMode.Password) +
                    "'; PRAGMA cipher_page_size = " + std::to_string(PageSize));
        } else {
            Execute("PRAGMA page_size = " + std::to_string(PageSize));
        }
        if (!FMode.MultiUser) Execute("PRAGMA locking_mode = EXCLUSIVE");
        Execute("PRAGMA journal_mode = MEMORY; PRAGMA synchronous = OFF; PRAGMA cache_size = " +
                std::to_string(TKESPageManager::DefaultCacheCapacity(PageSize)));
    }

    void Close() override { FConnection.reset(); }

private:
    using TStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

    void Check(int result) const {
        if (result != SQLITE_OK) throw std::runtime_error(FLibrary.ErrorMessage(FConnection.get()));
    }

    void Execute(const std::string& sql) {
        Check(FLibrary.Execute(FConnection.get(), sql.c_str(), nullptr, nullptr, nullptr));
    }

    TStatement Prepare(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        Check(FLibrary.Prepare(FConnection.get(), sql.c_str(), -1, &statement, nullptr));
        return {statement, FLibrary.Finalize};
    }

    /// True when there is a row.
    bool Step(const TStatement& statement) {
        const int result = FLibrary.Step(statement.get());
        if (result != SQLITE_ROW && result != SQLITE_DONE) Check(result);
        return result == SQLITE_ROW;
    }

    void Run(const TStatement& statement) {
        Step(statement);
        FLibrary.Reset(statement.get());
    }

    platform::TBytes BytesIn(const TStatement& statement, int column) const {
        const auto* bytes = static_cast<const std::byte*>(FLibrary.ColumnBytes(statement.get(), column));
        return {bytes, static_cast<std::size_t>(FLibrary.ColumnSize(statement.get(), column))};
    }

    void AddRow(const TStatement& statement, TAnswer& answer) const {
        for (int column = 0, count = FLibrary.ColumnCount(statement.get()); column < count; ++column) {
            if (FLibrary.ColumnType(statement.get(), column) == SQLITE_TEXT) {
                answer.Add(platform::CharsOf(BytesIn(statement, column)));
            } else {
                answer.Add(FLibrary.ColumnInteger(statement.get(), column));
            }
        }
        answer.EndRow();
    }

    TAnswer Insert(std::span<const TRow> rows) {
        const TStatement insert = Prepare("INSERT INTO t VALUES (?, ?, ?)");
        TAnswer answer;
        for (const TRow& row : rows) {
            FLibrary.BindInteger(insert.get(), 1, row.ID);
            FLibrary.BindInteger(insert.get(), 2, row.Group);
            FLibrary.BindText(insert.get(), 3, row.Name.data(), static_cast<int>(row.Name.size()), SQLITE_STATIC);
            Run(insert);
            answer.EndRow();
        }
        return answer;
    }

    const std::filesystem::path FFile;
    const TMode FMode;
    const TSampleData& LData;
    const TSQLiteLibrary FLibrary;
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> FConnection{nullptr, FLibrary.Close};
};

}  // namespace

std::unique_ptr<TContender> MakeSQLiteContender(const std::filesystem::path& file, const TMode& mode,
                                                const TSampleData& data) {
    return std::make_unique<TSQLiteContender>(file, mode, data);
}

}  // namespace kes::bench
