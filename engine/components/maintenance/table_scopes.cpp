#include "engine/components/maintenance/table_scopes.hpp"

#include "engine/components/maintenance/record_copy.hpp"
#include "platform/base/scope.hpp"

namespace kes {

using platform::Quietly;

TKESReopenedTable::TKESReopenedTable(TKESTable& table)
    : LTable(table), FUse(table.AttachDatabase()), FWasActive(table.Active()), FBookmark(table.GetBookmark()) {
    table.Close();
    table.Open();
}

TKESReopenedTable::~TKESReopenedTable() {
    if (FWasActive) {
        ReturnToBookmark(LTable, FBookmark);
    } else if (!FKeepsOpen) {
        Quietly([this] { LTable.Close(); });
    }
}

TKESUnlinkedTable::TKESUnlinkedTable(TKESTable& table)
    : LTable(table),
      LMasterSource(table.MasterSource()),
      FIndexName(table.IndexName()),
      FIndexFieldNames(table.IndexFieldNames()) {
    if (table.Active()) table.CheckBrowseMode();
    table.SetMasterSource(nullptr);
    table.SetIndexName({});
}

TKESUnlinkedTable::~TKESUnlinkedTable() {
    Quietly([this] { LTable.Cancel(); });
    Quietly([this] {
        FIndexFieldNames.empty() ? LTable.SetIndexName(FIndexName) : LTable.SetIndexFieldNames(FIndexFieldNames);
    });
    Quietly([this] { LTable.SetMasterSource(LMasterSource); });
}

}  // namespace kes
