#pragma once

#include "engine/sql/statements/command.hpp"
#include "engine/sql/statements/select_syntax.hpp"

namespace kes {

/// DELETE FROM table [WHERE condition]: deletes the records that SELECT * would give, as one batch.
class TKESSQLDelete final : public TKESSQLCommand {
public:
    TKESSQLDelete(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    TKESSQLSelect FSelect;
};

}  // namespace kes
