#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/sql/statements/command.hpp"
#include "engine/sql/statements/select_syntax.hpp"
#include "platform/dataset/field.hpp"

namespace kes {

/// INSERT INTO table [(columns)] with VALUES rows, each of which is posted by itself, or with a SELECT, whose rows are
/// all found first and then posted as one batch.
class TKESSQLInsert final : public TKESSQLCommand {
public:
    TKESSQLInsert(TKESLexer& lexer, TKESQuery& query);

    void ExecSQL() override;

private:
    void ParseTarget(TKESLexer& lexer);
    void ParseFieldNames(TKESLexer& lexer);
    void ParseRow(TKESLexer& lexer);
    void ParseSource(TKESLexer& lexer);

    /// The fields of the first `valueCount` names, or else the table's first `valueCount` fields. Raises 20259 when
    /// there are fewer.
    std::vector<platform::TField*> TargetFields(TKESTable& table, int valueCount, bool byName) const;
    void InsertValues();
    void InsertSelected();

    TKESTableName FTable;
    std::vector<std::string> FFieldNames;
    std::vector<std::vector<TKESExpression>> FFieldValues;
    std::optional<TKESSQLSelect> FSelect;
};

}  // namespace kes
