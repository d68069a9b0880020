#include <exception>

#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_copy.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/unique_name.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"

// A restructure puts the old table aside under another name, fills a new one, and only then drops the old.

namespace kes {
namespace {

using platform::Format;

/// A unique name that can still be stored, also with the terminator that it gets in a constraint.
std::string NameForOldTable(const std::string& tableName) {
    constexpr int room = MaxNameLength - 1 - std::string_view("OLD__").size() - platform::GuidTextSize;
    return MakeUniqueName(Format("OLD_%s_", StoredName(tableName).substr(0, room)));
}

/// Copies all records, whatever part of them the component shows at other times.
bool CarryRecordsOver(TKESTable& table, TKESTable& newTable, std::string& log) {
    const TKESUnlinkedTable unlinked(table);
    const platform::TScopeExit restore([&, filtered = table.Filtered(), columns = table.RestructureFieldDefs(),
                                        indexes = table.RestructureIndexDefs()] {
        platform::Quietly([&] { newTable.Close(); });
        platform::Quietly([&] {
            table.Close();
            table.SetFiltered(filtered);
            table.RestructureFieldDefs() = columns;
            table.RestructureIndexDefs() = indexes;
        });
    });
    // Opening the table overwrites these with its present columns.
    const TKESAdvFieldDefs newColumns = table.RestructureFieldDefs();
    table.SetFiltered(false);
    newTable.Open();
    table.Open();

    TKESCopyResult result{};
    TKESLongOperation{SentBy(table, table.BeforeRestructure), SentBy(table, table.OnRestructureProgress),
                      SentBy(table, table.AfterRestructure), "Restructure Table...", IsSilent(table)}
        .Run([&](const TKESProgressReport& report) {
            result = CopyDataSetRecords(table, newTable, log,
                                        {.OwnerName = table.TableName(),
                                         .PrivateDestination = true,
                                         .MatchByObjectID = &newColumns,
                                         .OnProgress = report,
                                         .MaxProgress = 99});
        });
    return result == TKESCopyResult::Complete;
}

}  // namespace

bool TKESTable::RestructureTable(std::string& log) {
    CheckInactive();
    ValidateTableName();
    const auto use = AttachDatabase();
    const std::string name = FTableName;
    TKESTable newTable(Owner());
    PlaceBeside(*this, newTable, name);
    newTable.Exclusive = true;
    newTable.AdvFieldDefs() = FRestructureFieldDefs;
    newTable.AdvIndexDefs() = FRestructureIndexDefs;

    const std::string oldName = NameForOldTable(name);
    {
        // A rename whose commit breaks off may have happened all the same.
        const platform::TScopeFail putBack([&] {
            const platform::TScopeExit named([&] { SetTableName(name); });
            SetTableName(oldName);
            if (TableExists()) RenameTable(name);
        });
        RenameTable(oldName);
    }
    const auto undo = [&] {
        // A drop that breaks off may already have freed the name, and a rename never takes one that is in use.
        std::exception_ptr dropFailure;
        try {
            if (newTable.TableExists()) newTable.DeleteTable();
        } catch (const std::exception&) {
            dropFailure = std::current_exception();
        }
        RenameTable(name);
        if (dropFailure) std::rethrow_exception(dropFailure);
    };
    bool copied = false;
    {
        const platform::TScopeFail undoOnFailure(undo);
        copied = Attempt([&] { newTable.CreateTable(); }, log,
                         "Error restructuring table. Cannot create table due to error: %s\r\n") &&
                 CarryRecordsOver(*this, newTable, log);
    }
    if (!copied) {
        undo();
        return false;
    }
    // From here on the new table stays: a drop that fails half way has already lost the old one.
    const bool dropped =
        Attempt([this] { DeleteTable(); }, log, "Error restructuring table. Cannot delete table due to error: %s\r\n");
    SetTableName(name);
    return dropped;
}

bool TKESTable::RestructureTable() {
    std::string log;
    return RestructureTable(log);
}

}  // namespace kes
