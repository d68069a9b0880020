#include <functional>
#include <vector>

#include "engine/components/database.hpp"
#include "engine/components/maintenance/database_rebuild.hpp"
#include "engine/components/maintenance/sql_text.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/components/table.hpp"
#include "platform/base/format.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/file_stream.hpp"

namespace kes {
namespace {

using platform::Format;
using platform::Join;

/// Takes the script, a statement at a time.
using TScriptSink = std::function<void(std::string_view)>;

constexpr std::size_t WriteBufferSize = 64 * 1024;

std::string CreateStatement(TKESTable& table) {
    std::vector<std::string> columns;
    for (const TKESAdvFieldDef& column : table.AdvFieldDefs()) {
        columns.push_back(SqlColumnText(column, table.ExportToSqlOptions));
    }
    std::string text = Format("CREATE TABLE %s (\r\n  %s", QuoteSqlName(table.TableName()), Join(columns, ",\r\n  "));
    for (const TKESIndexDef& index : table.Handle()->IndexDefs()) {
        if (!index.Temporary) text += ", \r\n  " + SqlIndexText(index);
    }
    return text + "\r\n);\r\n";
}

/// What all INSERT statements begin with.
std::string InsertHead(TKESTable& table) {
    std::string text = Format("INSERT INTO %s ", QuoteSqlName(table.TableName()));
    if (table.ExportToSqlOptions.FieldNamesInInserts) {
        std::vector<std::string> names;
        for (const TKESAdvFieldDef& column : table.AdvFieldDefs()) names.push_back(QuoteSqlName(column.Name));
        text += Format("(%s) ", Join(names, ", "));
    }
    return text + "values (";
}

void WriteInserts(TKESTable& table, const TScriptSink& write) {
    const std::string head = InsertHead(table);
    const TKESAdvFieldDefs& columns = table.AdvFieldDefs();
    TKESVariant value;
    for (table.First(); !table.Eof(); table.Next()) {
        std::string statement = head;
        for (int fieldNo = 0; fieldNo < columns.Count(); ++fieldNo) {
            table.GetFieldValue(value, fieldNo);
            if (fieldNo > 0) statement += ", ";
            statement += SqlValueText(value, columns[fieldNo].DataType);
        }
        write(statement += ");\r\n");
    }
}

void WriteScript(TKESTable& table, const TScriptSink& write) {
    table.CheckInactive();
    const TKESReopenedTable open(table);
    const TKESExportToSqlOptions& options = table.ExportToSqlOptions;
    if (options.Structure && options.AddDropTable) write(Format("DROP TABLE %s;\r\n", QuoteSqlName(table.TableName())));
    if (options.Structure) write(CreateStatement(table));
    if (options.Data) WriteInserts(table, write);
    write("\r\n");
}

}  // namespace

void TKESTable::ExportToSQL(platform::TStream& stream) {
    Guarded([&] {
        platform::TAnsiString pending;
        const auto flush = [&] {
            stream.WriteBuffer(platform::BytesOf(pending));
            pending.clear();
        };
        WriteScript(*this, [&](std::string_view text) {
            if (!platform::FitsAnsi(text)) {
                throw platform::EConvertError(
                    Format("Table '%s' holds a character that 8-bit text cannot hold", FTableName));
            }
            pending += platform::ToAnsi(text);
            if (pending.size() >= WriteBufferSize) flush();
        });
        flush();
    });
}

void TKESTable::ExportToSQL(const std::filesystem::path& fileName) {
    CheckInactive();
    const auto use = AttachDatabase();
    CheckDifferentFiles(use->Database().DatabaseFileName(), fileName);
    platform::TFileReplacement replacement(fileName);
    {
        platform::TFileStream file(platform::FileSystem().Create(replacement.Path()));
        ExportToSQL(file);
    }
    replacement.Commit();
}

std::string TKESTable::ExportToSQL() {
    std::string script;
    WriteScript(*this, [&](std::string_view text) { script += text; });
    return script;
}

}  // namespace kes
