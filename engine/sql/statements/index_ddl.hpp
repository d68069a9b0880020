#pragma once

#include <string>

#include "engine/components/adv_defs.hpp"
#include "engine/sql/statements/command.hpp"
#include "engine/sql/statements/table_definition.hpp"

namespace kes {

/// CREATE [UNIQUE] INDEX name ON table (columns)
class TKESDDLCreateIndex final : public TKESSQLCommand {
public:
    TKESDDLCreateIndex(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    void ParseItem(TKESLexer& lexer);

    TKESTableName FTable;
    TKESIndex FIndex;
};

/// DROP INDEX [database.]table.name [PASSWORD password]
class TKESDDLDropIndex final : public TKESSQLCommand {
public:
    TKESDDLDropIndex(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    TKESTableName FTable;
    std::string FIndexName;
};

/// The index in the form that a table component takes.
TKESAdvIndexDef BuildIndexDef(const TKESIndex& index);

}  // namespace kes
