#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sql/statements/command.hpp"
#include "engine/sql/statements/table_definition.hpp"

namespace kes {

/// CREATE TABLE [IF NOT EXISTS] table (elements)
class TKESDDLCreateTable final : public TKESSQLCommand {
public:
    TKESDDLCreateTable(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    bool FCreateIfNotExists = false;
    TKESTableName FTable;
    TKESTableDefinition FDefinition;
};

/// DROP TABLE [IF EXISTS] table; a missing table is no error either way.
class TKESDDLDropTable final : public TKESSQLCommand {
public:
    TKESDDLDropTable(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    TKESTableName FTable;
};

/// TRUNCATE [TABLE] table
class TKESDDLTruncateTable final : public TKESSQLCommand {
public:
    TKESDDLTruncateTable(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    TKESTableName FTable;
};

enum TAlterType : std::uint8_t { atAdd, atDrop, atModify, atRenameColumn, atRenameTable };

/// ALTER TABLE table with ADD, MODIFY, DROP or RENAME. What follows the action is ignored.
class TKESDDLAlterTable : public TKESSQLCommand {
public:
    TKESDDLAlterTable(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

protected:
    explicit TKESDDLAlterTable(TKESQuery& query) : TKESSQLCommand(query) {}

    TKESTableName FTable;
    TAlterType FAlterType = atRenameTable;
    /// Of the table or of the column.
    std::string FNewName;

private:
    void ParseAction(TKESLexer& lexer);
    void ParseRename(TKESLexer& lexer);
    void Restructure(TKESTable& table) const;

    TKESTableDefinition FDefinition;
    /// Those to drop, or the one to rename.
    std::vector<std::string> FColumnNames;
};

/// RENAME [TABLE] table TO name
class TKESDDLRenameTable final : public TKESDDLAlterTable {
public:
    TKESDDLRenameTable(TKESLexer& lexer, TKESQuery& query);
};

}  // namespace kes
