#pragma once

#include "engine/sql/statements/command.hpp"

// These work on the query's database, and raise what its component raises.

namespace kes {

/// START TRANSACTION
class TKESSQLStartTransaction final : public TKESSQLCommand {
public:
    TKESSQLStartTransaction(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;
};

/// COMMIT [FLUSH]; other words are ignored.
class TKESSQLCommit final : public TKESSQLCommand {
public:
    TKESSQLCommit(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    bool FFlush = false;
};

/// ROLLBACK; further words are ignored.
class TKESSQLRollback final : public TKESSQLCommand {
public:
    TKESSQLRollback(TKESLexer&, TKESQuery& query) : TKESSQLCommand(query) {}

    void ExecSQL() override;
};

}  // namespace kes
