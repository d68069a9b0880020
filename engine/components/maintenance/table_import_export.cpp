#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_copy.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/components/table.hpp"
#include "platform/base/format.hpp"

// Moving the records of a table from and to datasets of any kind.

namespace kes {
namespace {

using platform::Format;
using platform::TDataSet;
using platform::TIndexDef;
using platform::TIndexDefs;

TIndexDefs ImportableIndexes(const TIndexDefs& indexDefs, std::string& log) {
    TIndexDefs importable;
    for (const TIndexDef& index : indexDefs) {
        if (index.Fields.empty()) {
            log += Format("Cannot import index '%s'. Index type is not supported, index skipped", index.Name);
        } else {
            importable.Add(index);
        }
    }
    if (TIndexDef* unnamed = importable.Find({})) unnamed->Name = "idxPrimaryKey";
    return importable;
}

void TakeDefinitions(TKESTable& table, TDataSet& source, const TIndexDefs* indexDefs, std::string& log) {
    table.FieldDefs().Clear();
    table.IndexDefs().Clear();
    table.AdvFieldDefs().Clear();
    table.AdvIndexDefs().Clear();
    if (auto* engineSource = dynamic_cast<TKESDataSet*>(&source)) {
        table.AdvFieldDefs() = engineSource->AdvFieldDefs();
        table.AdvIndexDefs() = engineSource->AdvIndexDefs().WithoutTemporaryIndexes();
    } else {
        table.FieldDefs() = source.FieldDefs();
        if (indexDefs) table.IndexDefs() = ImportableIndexes(*indexDefs, log);
    }
}

void OpenWithNothingRequired(TDataSet& dataSet) {
    dataSet.Open();
    for (platform::TFieldDef& column : dataSet.FieldDefs()) column.Required = false;
    for (platform::TField* field : dataSet.Fields()) field->SetRequired(false);
}

/// Copies whatever can be copied, and returns the log of the rest.
std::string CopyIgnoringErrors(const TKESLongOperation& operation, TDataSet& source, TDataSet& dest,
                               const std::string& ownerName) {
    std::string errors;
    operation.Run([&](const TKESProgressReport& report) {
        CopyDataSetRecords(source, dest, errors, {.OwnerName = ownerName, .IgnoreErrors = true, .OnProgress = report});
    });
    return errors;
}

}  // namespace

bool TKESTable::ImportTable(TDataSet& source, std::string& log, const TIndexDefs* indexDefs) {
    return Guarded([&] {
        SetFiltered(false);
        CheckInactive();
        const std::size_t logSize = log.size();
        TakeDefinitions(*this, source, indexDefs, log);
        const auto create = [&] {
            // A closed source has no records to give, which must not cost the table that is being replaced.
            source.CheckBrowseMode();
            CreateTable();
        };
        if (!Attempt(create, log, "Error importing table. Cannot create table due to error: %s\r\n")) return false;

        const TKESReopenedTable open(*this);
        const std::string errors = CopyIgnoringErrors({SentBy(*this, BeforeImport), SentBy(source, OnImportProgress),
                                                       SentBy(*this, AfterImport), "Import Table...", IsSilent(*this)},
                                                      source, *this, FTableName);
        if (!errors.empty()) log += Format("Error importing table. Cannot copy data due to error: %s\r\n", errors);
        return log.size() == logSize;
    });
}

bool TKESTable::ImportTable(TDataSet& source) {
    std::string log;
    return ImportTable(source, log);
}

bool TKESTable::ExportTable(TDataSet& destination, const std::function<void()>& createTable, std::string& log) {
    return Guarded([&] {
        destination.Close();
        TKESReopenedTable reopened(*this);
        if (auto* engineDestination = dynamic_cast<TKESDataSet*>(&destination)) {
            engineDestination->AdvFieldDefs() = AdvFieldDefs();
        } else {
            destination.FieldDefs() = FieldDefs();
        }
        if (!Attempt(createTable, log, "Error exporting table. Cannot create table due to error: %s\r\n") ||
            !Attempt([&] { OpenWithNothingRequired(destination); }, log,
                     "Error exporting table. Cannot open destination table due to error: %s\r\n")) {
            reopened.KeepOpen();
            return false;
        }

        const std::string errors = CopyIgnoringErrors({SentBy(*this, BeforeExport), SentBy(*this, OnExportProgress),
                                                       SentBy(*this, AfterExport), "Export Table...", IsSilent(*this)},
                                                      *this, destination, FTableName);
        if (!errors.empty()) log += Format("Error exporting table. Cannot copy data due to error: %s\r\n", errors);
        return errors.empty();
    });
}

bool TKESTable::ExportTable(TDataSet& destination, const std::function<void()>& createTable) {
    std::string log;
    return ExportTable(destination, createTable, log);
}

}  // namespace kes
