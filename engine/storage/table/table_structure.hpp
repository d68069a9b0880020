#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/cursor.hpp"
#include "engine/foundation/schema/table_defs.hpp"
#include "engine/storage/table/table_data.hpp"

// Changes of a table's definitions. Each either happens as a whole or leaves the definitions as they were. `cursor` has
// the table open and gives the session; the caller holds the database's lock.

namespace kes {

/// The definitions as a new table takes them: names as they will be stored, and every constraint named. Raises for no
/// fields, a name used twice (10424), a BLOB field without a block size (10421), a foreign key, and a constraint that
/// names a field or an index that is not there.
TKESTableDefs CheckTableDefs(TKESTableDefs defs, const std::string& tableName, TKESDatabaseKind kind);

/// A change of the permanent indexes needs the table to itself, and raises 20228 when another session has it open.
void AddIndex(TKESTableData& table, const TKESCursor& cursor, TKESIndexDef indexDef);
/// Takes their constraints along. Cursors that were ordered by one of them fall back to storage order.
void DeleteIndexes(TKESTableData& table, const TKESCursor& cursor, const std::vector<TObjectID>& indexIDs);

/// Raises 30343 for an unknown field and 30344 when the new name is taken.
void RenameField(TKESTableData& table, std::string_view fieldName, std::string_view newFieldName);

}  // namespace kes
