#include "catalogue/game_table.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.hpp"
#include "platform/base/format.hpp"
#include "platform/base/number_text.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file_stream.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {
namespace {

using platform::TDataSet;

/// An empty text or BLOB is NULL, so this need not read the value.
bool IsFilled(const TDataSet& table, const char* fieldName) {
    const platform::TField* field = table.FindField(fieldName);
    return field && !field->IsNull();
}

/// Runs `change` in the edit or insert that has been begun and posts the record, or cancels it.
void ChangeAndPost(TDataSet& table, const std::function<void()>& change) {
    const platform::TScopeFail cancel([&table] { table.Cancel(); });
    change();
    table.Post();
}

}  // namespace

void CreateGameTable() {
    kes::TKESQuery(GamesDatabaseName, CreateGameTableStatement).ExecSQL();
}

bool IsProtectedTable(std::string_view tableName) {
    return std::ranges::find(ProtectedTables, tableName) != ProtectedTables.end();
}

void Copy_tab(const TDataSet& source, TDataSet& target) {
    constexpr std::array Copied = {
        column::Name,         column::Description,   column::Instructions, column::Width, column::Height,
        column::SmallPreview, column::MediumPreview, column::LargePreview, column::Url,   column::Archive,
        column::Folder,       column::ArchiveName,   column::ArchiveSize};
    target.Insert();
    ChangeAndPost(target, [&] {
        for (const char* name : Copied) target.FieldByName(name).Assign(source.FieldByName(name));
    });
}

bool EditGame(TDataSet& table) {
    // Editing an empty table would add a game without a name.
    if (table.Active() && table.IsEmpty()) return false;
    const platform::TScopeFail catchUp([&table] { table.Refresh(); });
    table.Edit();
    return true;
}

bool HoldsArchive(const TDataSet& table) {
    return IsFilled(table, column::Archive);
}

bool IsArchiveStored(const TDataSet& table) {
    return IsFilled(table, column::ArchiveName) && IsFilled(table, column::Description);
}

void StoreDownload(TDataSet& table, const std::filesystem::path& file) {
    table.Edit();
    ChangeAndPost(table, [&] {
        platform::TFileStream content(file);
        table.FieldByName(column::ArchiveSize).SetAsString(FormatByteSize(content.Size()));
        table.FieldByName(column::ArchiveName).SetAsString(file.filename().string());
        table.FieldByName(column::Archive).LoadFromStream(content);
    });
}

void ClearArchive(TDataSet& table) {
    table.Edit();
    ChangeAndPost(table, [&] {
        for (const char* name : {column::ArchiveName, column::ArchiveSize, column::Archive}) {
            table.FieldByName(name).Clear();
        }
    });
}

std::string ClearArchiveQuestion(const TDataSet& table) {
    const auto text = [&table](const char* name) { return table.FieldByName(name).AsString(); };
    const std::string url = std::string(platform::Trim(text(column::Url)));
    const std::string archive =
        platform::Format("Tlačítko smaže z databáze uložený archiv hry \"%s\" (%s, %s).", text(column::Name),
                         text(column::ArchiveName), text(column::ArchiveSize));
    const std::string after =
        url.empty() ? "Hra nemá adresu ke stažení, a proto archiv znovu stáhnout nepůjde a hru nebude možné nahrát na "
                      "FTP. Vrátit ho lze jen obnovou databáze ze zálohy."
                    : platform::Format(
                          "Archiv lze pak znovu stáhnout z adresy %s tlačítkem \"Stáhnout soubor z "
                          "internetu\".",
                          url);
    return archive + ' ' + after + "\n\nSmazat uložený archiv?";
}

std::string DropTableQuestion(std::string_view tableName, std::int64_t gameCount) {
    return platform::Format(
        "Smazat tabulku \"%s\"? Z databáze se natrvalo smaže i se všemi hrami, které obsahuje (počet her: %d). "
        "Vrátit je lze jen obnovou databáze ze zálohy.",
        tableName, gameCount);
}

std::string FormatByteSize(std::int64_t count) {
    constexpr std::array Units = {" bytů", " KB", " MB", " GB"};
    auto amount = static_cast<long double>(count);
    std::size_t unit = 0;
    for (; amount > 1024 && unit + 1 < Units.size(); ++unit) amount /= 1024;
    return (count == 0 ? "" : platform::FloatToStr(std::round(amount * 100) / 100)) + Units[unit];
}

}  // namespace zorvan
