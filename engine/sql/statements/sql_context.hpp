#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/cursor_scopes.hpp"
#include "engine/components/database_use.hpp"
#include "engine/sql/expression/statement_context.hpp"
#include "engine/sql/statements/name_parser.hpp"

namespace kes {

class TKESQuery;
class TKESTable;

/// The surroundings of one statement: the query that runs it, and the databases and tables that it has opened. It must
/// outlive the statement's expressions, operators and table components.
class TKESSQLContext final : public TKESStatementContext {
public:
    explicit TKESSQLContext(TKESQuery& query);
    ~TKESSQLContext() override;

    TKESQuery& Query() const { return LQuery; }
    TKESDatabase& Database() const;
    /// Whether results must stay in memory.
    bool DisableTempFiles() const;

    std::unique_ptr<TKESSubquery> ParseSubquery(TKESLexer& lexer) override;
    std::unique_ptr<TKESColumn> OpenLastAutoinc(const TKESColumnName& column, bool inMemory) override;
    /// The parser calls it for each table that a FROM names. Raises 30508 when there are too many: a plan is as deep
    /// as it has tables, and must fit the stack.
    void CountTableReference(const TKESLexer& lexer);

    /// A new cursor on the table, which lasts until CloseTables. Raises 10303 with the cause.
    TKESCursor& OpenTable(const TKESTableName& name);
    /// Share locks on all those tables, so that the statement sees them as they are at one moment. It waits for them
    /// without holding any, for a minute and a half, and then raises 20225.
    [[nodiscard]] std::deque<TKESTableLockScope> LockTables();
    /// Closes the cursors and lets go of the databases.
    void CloseTables();

    /// A closed table component for the table. It shares its connection with the cursors.
    std::unique_ptr<TKESTable> CreateTableComponent(const TKESTableName& name);
    /// The same, opened for a statement that changes the table. Raises `lockedCode` "Table is locked" when others
    /// write to the table for longer than a read waits.
    std::unique_ptr<TKESTable> OpenTargetTable(const TKESTableName& name, int lockedCode);

private:
    struct TOpenTable {
        TOpenTable(TKESSession& session, const std::string& databaseName) : Use(session, databaseName) {}

        TKESDatabaseUse Use;
        std::unique_ptr<TKESCursor> Cursor;
    };

    /// A new cursor on the table, which the caller keeps. Raises 10303 with the cause.
    std::unique_ptr<TOpenTable> NewOpenTable(const TKESTableName& name);
    /// The name under which the query's session knows the table's database. Another file gets a private component.
    std::string DatabaseNameOf(const TKESTableName& name);

    TKESQuery& LQuery;
    int FTableReferenceCount = 0;
    std::vector<std::unique_ptr<TKESDatabase>> FExternalDatabases;
    std::vector<std::unique_ptr<TOpenTable>> FTables;
};

}  // namespace kes
