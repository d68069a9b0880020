#pragma once

#include <memory>
#include <string>

#include "engine/storage/table/database_data.hpp"

namespace kes {

/// The database "MEMORY". Its tables last until they are deleted or the engine shuts down, open or not; they never
/// touch a file, and a rollback does not take their changes back.
class TKESMemoryDatabaseData final : public TKESDatabaseData {
public:
    TKESMemoryDatabaseData() : TKESDatabaseData(TKESDatabaseKind::Memory) {}

private:
    std::unique_ptr<TKESTableData> CreateTableData(const std::string& tableName) override;
};

}  // namespace kes
