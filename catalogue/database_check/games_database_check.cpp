#include "suite/games_database_check.hpp"

#include <cstdint>
#include <string>

#include "engine/engine.hpp"
#include "platform/base/format.hpp"
#include "suite/settings.hpp"

namespace zorvan {
namespace {

using platform::EException;
using platform::Format;

/// Walks the open table in its current order, and raises unless the walk finds as many records as the table counts.
void WalkTable(kes::TKESTable& table, std::int64_t count, bool readBlobs, const std::function<void()>& onRecord) {
    std::int64_t found = 0;
    for (table.First(); !table.Eof(); table.Next(), ++found) {
        onRecord();
        for (const platform::TField* field : table.Fields()) {
            if (readBlobs && field->IsBlob()) field->AsBytes();
        }
    }
    if (found != count) {
        throw EException(Format("Table '%s' counts %d records, and %d were found in the order of index '%s'",
                                table.TableName(), count, found, table.IndexName()));
    }
}

}  // namespace

void CheckGamesDatabase(const std::filesystem::path& file, const std::function<void()>& onRecord) {
    const kes::TKESEngine engine;
    kes::TKESDatabase database("checked", file);
    database.Password = DatabasePassword();
    database.ReadOnly = true;
    database.SilentMode = true;
    database.Open();
    for (const std::string& name : database.Handle()->GetTablesList()) {
        kes::TKESTable table(database.DatabaseName(), name);
        // The mending that a list which disagrees with the pages needs cannot write, and raises.
        table.OpenInRepairMode();
        table.Open();
        const std::int64_t count = table.RecordCount();
        WalkTable(table, count, true, onRecord);
        const platform::TIndexDefs indexes = table.IndexDefs();
        for (const platform::TIndexDef& index : indexes) {
            table.SetIndexName(index.Name);
            WalkTable(table, count, false, onRecord);
        }
    }
}

}  // namespace zorvan
