#pragma once

#include <memory>
#include <string>

#include "engine/storage/table/database_data.hpp"

namespace kes {

/// The database "TEMP", where queries keep their results. Its tables are written once and read many times: records are
/// appended, and never changed or deleted one by one. What outgrows a share of the memory goes to temporary files,
/// unless the cursor that created the table forbade them.
class TKESTemporaryDatabaseData final : public TKESDatabaseData {
public:
    TKESTemporaryDatabaseData() : TKESDatabaseData(TKESDatabaseKind::Temporary) {}

private:
    std::unique_ptr<TKESTableData> CreateTableData(const std::string& tableName) override;
};

}  // namespace kes
