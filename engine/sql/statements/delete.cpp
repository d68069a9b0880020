#include "engine/sql/statements/delete.hpp"

#include "engine/components/table.hpp"
#include "engine/sql/statements/row_changes.hpp"
#include "engine/sql/statements/select_parser.hpp"

namespace kes {

TKESSQLDelete::TKESSQLDelete(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    ParseSelectFrom(lexer, FContext, FSelect);
    RequireEndOfCommand(lexer);
}

void TKESSQLDelete::ExecSQL() {
    TKESTargetRecords records(FSelect, FContext, TKESRecordError::DeleteOnTemporaryTable);
    const auto table = records.OpenTable(FSelect.FromTables.front().Name);
    RunBatchUpdate(*table, 20223, [&] { FRowsAffected = records.ForEach(*table, [&] { table->Delete(); }); });
}

}  // namespace kes
