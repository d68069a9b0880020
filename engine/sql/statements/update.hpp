#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/statements/command.hpp"
#include "engine/sql/statements/select_syntax.hpp"
#include "platform/dataset/field.hpp"

namespace kes {

/// UPDATE table SET column = value, ... or SET (columns) = (subquery), with an optional WHERE. The assignments run from
/// left to right on the record that is being edited. The records are changed as one batch, which is tried again when
/// it meets the work of another user.
class TKESSQLUpdate final : public TKESSQLCommand {
public:
    TKESSQLUpdate(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    const TKESTableName& Target() const { return FSelect.FromTables.front().Name; }
    void ParseFieldName(TKESLexer& lexer);
    void ParseAssignments(TKESLexer& lexer);
    void ParseRowAssignment(TKESLexer& lexer);

    void AssignValues(TKESTable& table);
    void ReadSubqueryRow();

    /// Finds the records.
    TKESSQLSelect FSelect;
    std::vector<std::string> FFieldNames;
    std::vector<platform::TField*> LFields;
    /// One value for each field, or else the subquery and the last row that it gave.
    std::vector<TKESExpression> FFieldValues;
    std::unique_ptr<TKESSubquery> FSubquery;
    std::vector<TKESVariant> FSubqueryRow;
};

}  // namespace kes
