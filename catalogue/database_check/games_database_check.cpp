#include "suite/games_database_check.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

#include "catalogue/game_table.hpp"
#include "engine/engine.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "platform/base/format.hpp"
#include "suite/settings.hpp"

namespace zorvan {
namespace {

using platform::EException;
using platform::Format;

/// The columns and indexes of a table, as the catalogue relies on them.
struct TLayout {
    platform::TFieldDefs Fields;
    platform::TIndexDefs Indexes;
};

bool AreSame(const platform::TFieldDef& one, const platform::TFieldDef& other) {
    return one.Name == other.Name && one.DataType == other.DataType && one.Size == other.Size &&
           one.Required == other.Required;
}

bool AreSame(const platform::TIndexDef& one, const platform::TIndexDef& other) {
    return one.Name == other.Name && one.Fields == other.Fields && one.Options == other.Options &&
           one.DescFields == other.DescFields && one.CaseInsFields == other.CaseInsFields;
}

TLayout LayoutOf(kes::TKESTable& table) {
    return {table.FieldDefs(), table.IndexDefs()};
}

constexpr const char* MemoryDatabase = "MEMORY";

/// What "Vytvořit" makes, read from a table that it makes in memory.
TLayout GameTableLayout() {
    kes::TKESQuery(MemoryDatabase, CreateGameTableStatement).ExecSQL();
    kes::TKESTable table(MemoryDatabase, "New_Tab");
    table.Open();
    TLayout layout = LayoutOf(table);
    table.Close();
    table.DeleteTable();
    return layout;
}

void CheckLayout(kes::TKESTable& table, const TLayout& expected) {
    const TLayout found = LayoutOf(table);
    const auto same = [](const auto& one, const auto& other) { return AreSame(one, other); };
    if (!std::ranges::equal(found.Fields, expected.Fields, same) ||
        !std::ranges::equal(found.Indexes, expected.Indexes, same)) {
        throw EException(
            Format("Table '%s' does not have the columns and indexes of a table of games", table.TableName()));
    }
}

/// Raises unless the file is encrypted, and whole by the engine's check. The password has been checked by the open.
void CheckFile(kes::TKESDatabase& database) {
    auto& session = dynamic_cast<kes::TKESLocalSession&>(*database.Handle());
    if (!session.DiskDatabaseData()->PageManager().PageFile().DBHeader().Encrypted) {
        throw kes::EKESException(30445, "Cannot open database - incorrect password");
    }
    if (const auto ownerless = kes::CheckDatabaseFile(session); !ownerless.empty()) {
        throw EException(Format("%d pages of the file are in use, and no object owns them; the first is page %d",
                                std::ssize(ownerless), ownerless.front()));
    }
}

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
    const TLayout layout = GameTableLayout();
    kes::TKESDatabase database("checked", file);
    database.Password = DatabasePassword();
    database.ReadOnly = true;
    database.SilentMode = true;
    database.Open();
    CheckFile(database);
    const std::vector<std::string> names = database.Handle()->GetTablesList();
    for (const char* name : ProtectedTables) {
        if (std::ranges::find(names, name) == names.end()) throw EException(Format("Table '%s' is missing", name));
    }
    for (const std::string& name : names) {
        kes::TKESTable table(database.DatabaseName(), name);
        // The mending that a list which disagrees with the pages needs cannot write, and raises.
        table.OpenInRepairMode();
        table.Open();
        CheckLayout(table, layout);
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
