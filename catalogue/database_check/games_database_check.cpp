#include "suite/games_database_check.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/game_table.hpp"
#include "engine/engine.hpp"
#include "engine/storage/disk/disk_database_data.hpp"
#include "engine/storage/local/database_file_check.hpp"
#include "engine/storage/local/local_session.hpp"
#include "platform/base/format.hpp"
#include "platform/dataset/database_error.hpp"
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

/// "1 záznam", "3 záznamy", "5 záznamů".
std::string RecordCount(std::int64_t count) {
    const std::int64_t units = count % 10;
    const std::int64_t tens = count % 100;
    const bool isFew = units >= 2 && units <= 4 && (tens < 12 || tens > 14);
    return Format("%d %s", count, count == 1 ? "záznam" : isFew ? "záznamy" : "záznamů");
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
        throw EException(Format("Tabulka \"%s\" nemá sloupce a indexy tabulky her.", table.TableName()));
    }
}

kes::TKESLocalSession& SessionOf(kes::TKESDatabase& database) {
    return dynamic_cast<kes::TKESLocalSession&>(*database.Handle());
}

/// Raises unless the file is encrypted, and whole by the engine's check. The password has been checked by the open.
void CheckFile(kes::TKESDatabase& database) {
    kes::TKESLocalSession& session = SessionOf(database);
    if (!session.DiskDatabaseData()->PageManager().PageFile().DBHeader().Encrypted) {
        throw EException("Databáze není zašifrována heslem katalogu.");
    }
    kes::CheckDatabaseFile(session);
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
        throw EException(Format("Tabulka \"%s\" má podle svých počtů %s, v pořadí indexu \"%s\" jich bylo nalezeno %d.",
                                table.TableName(), RecordCount(count), table.IndexName(), found));
    }
}

/// The engine's message without its code, which the Czech sentence gives.
std::string EngineReason(const kes::EKESException& error) {
    const std::string text = error.what();
    return text.substr(0, text.rfind(" - Native error:"));
}

/// The check, with the engine running.
void CheckOpenedGamesDatabase(const std::filesystem::path& file, const std::function<void()>& onRecord) {
    const TLayout layout = GameTableLayout();
    kes::TKESDatabase database("checked", file);
    database.Password = DatabasePassword();
    database.ReadOnly = true;
    database.SilentMode = true;
    database.Open();
    CheckFile(database);
    const std::vector<std::string> names = database.Handle()->GetTablesList();
    for (const char* name : ProtectedTables) {
        if (std::ranges::find(names, name) == names.end()) {
            throw EException(Format("V databázi chybí tabulka her \"%s\".", name));
        }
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

void GiveBackLeftovers(const std::filesystem::path& file) {
    kes::TKESDatabase database("mended", file);
    database.Password = DatabasePassword();
    database.Exclusive = true;
    database.SilentMode = true;
    database.Open();
    kes::ReclaimUnownedPages(SessionOf(database));
}

}  // namespace

void CheckGamesDatabase(const std::filesystem::path& file, const std::function<void()>& onRecord,
                        TGamesDatabaseCheck how) {
    std::optional<kes::TKESEngine> engine;
    if (!how.EngineRuns) engine.emplace();
    try {
        CheckOpenedGamesDatabase(file, onRecord);
        if (how.GiveBackLeftovers) GiveBackLeftovers(file);
    } catch (const kes::EKESException& error) {
        switch (error.NativeError()) {
            case 30445: throw EException("Databáze je zašifrována jiným heslem než databáze katalogu.");
            case 10470: throw EException(Format("Soubor není databází (%s).", EngineReason(error)));
            default:
                throw EException(
                    Format("Soubor databáze je poškozený (chyba %d: %s).", error.NativeError(), EngineReason(error)));
        }
    } catch (const platform::EDatabaseError& error) {
        throw EException(Format("Soubor databáze je poškozený (%s).", error.what()));
    }
}

}  // namespace zorvan
