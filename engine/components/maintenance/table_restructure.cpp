#include <exception>
#include <utility>

#include "engine/components/maintenance/record_copy.hpp"
#include "engine/components/maintenance/table_copy.hpp"
#include "engine/components/maintenance/table_scopes.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/schema/restructure_names.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"

// A restructure puts the old table aside under another name, fills a new one, and only then drops the old.

namespace kes {
namespace {

/// Runs the undo of a restructure that has failed. When that fails too, memory that runs out among the rest, the
/// database is left to the repair, which puts the old table back under its name, and the session is stopped. Calling
/// the undo takes no memory of its own, so that it runs, or fails and marks, however short memory is. The program may
/// have closed the database under the restructure, and with it the session that the restructure began in.
template <class TUndo>
void UndoOrLeaveToRepair(TKESTable& table, const TKESDatabaseUse& use, TUndo&& undo) {
    try {
        std::forward<TUndo>(undo)();
    } catch (...) {
        if (!use.IsVoid()) {
            use.EngineSession().MarkRepairNeeded();
        } else {
            platform::Quietly([&] { table.AttachDatabase()->EngineSession().MarkRepairNeeded(); });
        }
        throw;
    }
}

/// Whether a cursor of this session could take the table for itself. Memory that runs out says nothing of who holds
/// the table, so the answer is then yes: the undo is tried, and what it cannot do is left to the repair.
bool IsFreeToTake(const TKESTable& table, const std::string& tableName) {
    TKESTable probe(table.Owner());
    PlaceBeside(table, probe, tableName);
    probe.Exclusive = true;
    try {
        probe.Open();
        probe.Close();
        return true;
    } catch (const std::exception& error) {
        return IsOutOfMemory(error);
    }
}

/// Whether the table of the new table's name is the one that this restructure made, and not one that somebody else
/// made under that name after the old table was put aside: in a file, the note beside the old table says so.
bool IsOwnNewTable(const std::string& oldName, TKESTable& newTable) {
    const TKESSetAsideNote note = newTable.AttachDatabase()->EngineSession().SetAside(oldName);
    if (note.State == TKESSetAside::No) return newTable.TableExists();
    return !note.NewTableName.empty() && platform::SameAsciiText(note.NewTableName, newTable.TableName());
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
    return Guarded([&] {
        CheckInactive();
        ValidateTableName();
        const auto use = AttachDatabase();
        const std::string name = FTableName;
        TKESTable newTable(Owner());
        PlaceBeside(*this, newTable, name);
        newTable.Exclusive = true;
        newTable.FFillsForRestructure = true;
        newTable.AdvFieldDefs() = FRestructureFieldDefs;
        newTable.AdvIndexDefs() = FRestructureIndexDefs;

        const std::string oldName = NameForOldTable(name);
        // The component's name is put back from copies made beforehand, which a move hands over without memory.
        std::string nameToPutBack = name;
        // Only this component may drop or rename the old table once it is put aside, until the restructure is over.
        const platform::TScopeExit overWithOldTable([this] { FPutsAsideForRestructure = false; });
        {
            std::string oldNameToTry = oldName;
            // A rename whose commit breaks off may have happened all the same.
            const platform::TScopeFail putBack([&] {
                UndoOrLeaveToRepair(*this, *use, [&] {
                    const platform::TScopeExit named([&] { SetTableName(std::move(nameToPutBack)); });
                    FPutsAsideForRestructure = true;
                    SetTableName(std::move(oldNameToTry));
                    if (TableExists()) RenameTable(name);
                });
            });
            // The table list takes the table for one put aside only from the cursor of this step, never by its name.
            FPutsAsideForRestructure = true;
            RenameTable(oldName);
        }
        // Also where the undo is left to the repair, which puts the old table back under this name.
        const platform::TScopeExit named([&] { SetTableName(std::move(nameToPutBack)); });
        // A failure leaves the old table under its name and no other beside it.
        const auto undo = [&] {
            UndoOrLeaveToRepair(*this, *use, [&] {
                // A drop that breaks off may already have freed the name, and a rename never takes one that is in use.
                std::exception_ptr dropFailure;
                try {
                    if (IsOwnNewTable(oldName, newTable)) newTable.DeleteTable();
                } catch (const std::exception&) {
                    dropFailure = std::current_exception();
                }
                RenameTable(name);
                if (dropFailure) std::rethrow_exception(dropFailure);
            });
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
        bool dropped = false;
        {
            // What the log does not take, such as memory that runs out, leaves the old table whole too.
            const platform::TScopeFail undoOnFailure(undo);
            dropped = Attempt([this] { DeleteTable(); }, log,
                              "Error restructuring table. Cannot delete table due to error: %s\r\n");
        }
        if (dropped) return true;
        // The old table is whole still. Only when somebody else holds it does the new one stay, with the old beside it,
        // marked so that it is dropped as soon as nobody holds it and is never put back in the new one's place.
        if (IsFreeToTake(*this, oldName)) {
            undo();
        } else {
            Attempt([&] { use->EngineSession().MarkReplaced(oldName, name); }, log,
                    "Error restructuring table. Cannot mark the old table as replaced due to error: %s\r\n");
        }
        return false;
    });
}

bool TKESTable::RestructureTable() {
    std::string log;
    return RestructureTable(log);
}

}  // namespace kes
