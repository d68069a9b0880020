#include "engine/storage/temporary/temporary_database_data.hpp"

#include "engine/storage/table/table_data.hpp"
#include "engine/storage/temporary/temporary_blob_manager.hpp"
#include "engine/storage/temporary/temporary_page_manager.hpp"
#include "engine/storage/temporary/temporary_record_manager.hpp"

namespace kes {
namespace {

class TKESTemporaryTableData final : public TKESTableData {
public:
    using TKESTableData::TKESTableData;

    std::unique_ptr<TKESPageManager> CreateTemporaryPageManager() override {
        return std::make_unique<TKESTemporaryPageManager>(FDisableTempFiles);
    }

private:
    void CreateRecordManager() override {
        FRecordManager =
            std::make_unique<TKESTemporaryRecordManager>(FieldManager().MemoryRecordSize(), FDisableTempFiles);
        if (FieldManager().BlobFieldsPresent())
            FBLOBManager = std::make_unique<TKESTemporaryBLOBManager>(FDisableTempFiles);
    }
};

}  // namespace

std::unique_ptr<TKESTableData> TKESTemporaryDatabaseData::CreateTableData(const std::string& tableName) {
    return std::make_unique<TKESTemporaryTableData>(*this, tableName);
}

}  // namespace kes
