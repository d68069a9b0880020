#include "engine/sql/statements/sql_context.hpp"

#include <algorithm>
#include <utility>

#include "engine/components/database.hpp"
#include "engine/components/query.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/unique_name.hpp"
#include "engine/sql/statements/query_planner.hpp"
#include "engine/sql/statements/select_parser.hpp"
#include "engine/storage/local/local_cursor.hpp"
#include "platform/system/clock.hpp"

namespace kes {
namespace {

constexpr int MaxTableReferences = 1000;

constexpr int ShareLockRounds = 900;
constexpr std::chrono::milliseconds ShareLockPause{100};
constexpr TKESLockWait ShareLockWait = {.TryCount = 2, .Delay = 20};
constexpr int RecordUnreadable = 10026;

class TSubquery final : public TKESSubquery {
public:
    TSubquery(TKESQueryExprNode query, TKESSQLContext& context) : FQuery(std::move(query)), LContext(context) {}

    void Bind(TKESScope& outer) override {
        TWatchedScope watched(outer);
        FPlan = PlanQuery(FQuery, LContext, &watched, TKESPlanUse::Nested);
        FIsCorrelated = watched.IsUsed;
        for (const TKESNamedField& column : FPlan.Columns) column.Field->MarkUsed();
    }
    bool IsCorrelated() const override { return FIsCorrelated; }

    int FieldCount() const override { return static_cast<int>(FPlan.Columns.size()); }
    TKESColumn& Field(int fieldNo) override { return *FPlan.Columns[fieldNo].Field; }

    void Execute() override { FPlan.Root->Execute(); }
    bool Next() override { return FPlan.Root->Next(); }
    bool HasRows() override { return FPlan.Root->HasRows(); }

private:
    /// The outer scope, with a note of whether anything was found in it.
    struct TWatchedScope final : TKESScope {
        explicit TWatchedScope(TKESScope& scope) : Scope(scope) {}

        TKESColumn& Resolve(const TKESColumnName& name, TKESColumnUse use) override {
            IsUsed = true;
            return Scope.Resolve(name, use);
        }
        TKESColumn* FindForSubquery(const TKESColumnName& name) override {
            TKESColumn* column = Scope.FindForSubquery(name);
            if (column) IsUsed = true;
            return column;
        }

        TKESScope& Scope;
        bool IsUsed = false;
    };

    TKESQueryExprNode FQuery;
    TKESSQLContext& LContext;
    TKESQueryPlan FPlan;
    bool FIsCorrelated = false;
};

class TLastAutoinc final : public TKESColumn {
public:
    TLastAutoinc(TKESCursor& cursor, const TKESFieldDef& field) : LCursor(cursor), LField(field) {}

    TKESAdvancedFieldType FieldType() const override { return LField.AdvancedFieldType; }
    int FieldSize() const override { return 0; }
    bool IsNull() override { return false; }
    const TKESVariant& Value() override {
        FValue.SetAsInt64(LCursor.LastAutoincValue(LField.FieldNoReference));
        return FValue;
    }

private:
    TKESCursor& LCursor;
    const TKESFieldDef& LField;
    TKESVariant FValue;
};

}  // namespace

TKESSQLContext::TKESSQLContext(TKESQuery& query) : LQuery(query) {}

TKESSQLContext::~TKESSQLContext() = default;

TKESDatabase& TKESSQLContext::Database() const {
    return *LQuery.Database();
}

bool TKESSQLContext::DisableTempFiles() const {
    return LQuery.InMemory() || Database().DisableTempFiles;
}

std::unique_ptr<TKESSubquery> TKESSQLContext::ParseSubquery(TKESLexer& lexer) {
    return std::make_unique<TSubquery>(ParseQueryExpression(lexer, *this), *this);
}

std::unique_ptr<TKESColumn> TKESSQLContext::OpenLastAutoinc(const TKESColumnName& column, bool inMemory) {
    TKESCursor& cursor = OpenTable({.TableName = column.TableName, .InMemory = inMemory});
    const TKESFieldDef* field = cursor.FieldDefs().GetDefByName(column.FieldName);
    if (!field) throw EKESException(30337, "Field '%s' not found", column.FieldName);
    return std::make_unique<TLastAutoinc>(cursor, *field);
}

void TKESSQLContext::CountTableReference(const TKESLexer& lexer) {
    if (++FTableReferenceCount > MaxTableReferences) lexer.Raise(30508, "SQL command names too many tables");
}

std::string TKESSQLContext::DatabaseNameOf(const TKESTableName& name) {
    if (name.InMemory || LQuery.InMemory()) return std::string(MemoryDatabaseName);
    if (name.DatabaseName.empty()) return LQuery.DatabaseName();

    for (const auto& database : FExternalDatabases) {
        if (database->DatabaseFileName() == name.DatabaseName && database->Password == name.Password) {
            return database->DatabaseName();
        }
    }
    TKESDatabase& database = *FExternalDatabases.emplace_back(std::make_unique<TKESDatabase>());
    database.SetSessionName(LQuery.SessionName());
    database.SetDatabaseName(MakeUniqueName("TEMP_DB"));
    database.SetDatabaseFileName(name.DatabaseName);
    database.Password = name.Password;
    database.MultiUser = Database().MultiUser;
    database.DisableTempFiles = Database().DisableTempFiles;
    database.SilentMode = true;
    return database.DatabaseName();
}

std::unique_ptr<TKESSQLContext::TOpenTable> TKESSQLContext::NewOpenTable(const TKESTableName& name) {
    try {
        auto table = std::make_unique<TOpenTable>(LQuery.DBSession(), DatabaseNameOf(name));
        const TKESCursorOptions options = {.ReadOnly = table->Use.Database().ReadOnly,
                                           .DisableTempFiles = DisableTempFiles()};
        table->Cursor = std::make_unique<TKESLocalCursor>(table->Use.EngineSession(), name.TableName, options);
        table->Cursor->OpenTable();
        return table;
    } catch (const platform::EException& error) {
        throw EKESException(10303, "Error on opening table \"%s\" (InMemory = %d) in SQL query: %s", name.TableName,
                            name.InMemory || LQuery.InMemory(), error.Message());
    }
}

TKESCursor& TKESSQLContext::OpenTable(const TKESTableName& name) {
    return *FTables.emplace_back(NewOpenTable(name))->Cursor;
}

std::deque<TKESTableLockScope> TKESSQLContext::LockTables() {
    for (int round = 0; round < ShareLockRounds; ++round) {
        std::deque<TKESTableLockScope> locks;
        const auto lock = [&](const auto& table) {
            return locks.emplace_back(*table->Cursor, ltS, ShareLockWait).IsHeld();
        };
        if (std::ranges::all_of(FTables, lock)) return locks;
        locks.clear();
        platform::Clock().Sleep(ShareLockPause);
    }
    throw EKESException(20225, "Table is locked");
}

void TKESSQLContext::CloseTables() {
    FTables.clear();
    FExternalDatabases.clear();
}

std::unique_ptr<TKESTable> TKESSQLContext::CreateTableComponent(const TKESTableName& name) {
    auto table = std::make_unique<TKESTable>(DatabaseNameOf(name), name.TableName);
    table->SetSessionName(LQuery.SessionName());
    if (name.InMemory || LQuery.InMemory()) table->SetInMemory(true);
    return table;
}

std::unique_ptr<TKESTable> TKESSQLContext::OpenTargetTable(const TKESTableName& name, int lockedCode) {
    auto table = CreateTableComponent(name);
    try {
        table->Open();
    } catch (const EKESException& error) {
        // Opening reads the first record, which fails as if it were damaged when others write to the table too long.
        if (error.NativeError() != RecordUnreadable) throw;
        const auto probe = NewOpenTable(name);
        const TKESTableLockScope reading(*probe->Cursor, ltS, {});
        if (!reading.IsHeld()) throw EKESException(lockedCode, "Table is locked");
        table->Open();
    }
    return table;
}

}  // namespace kes
