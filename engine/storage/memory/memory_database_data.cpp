#include "engine/storage/memory/memory_database_data.hpp"

#include "engine/storage/memory/memory_blob_manager.hpp"
#include "engine/storage/memory/memory_page_manager.hpp"
#include "engine/storage/memory/memory_record_manager.hpp"
#include "engine/storage/table/table_data.hpp"

namespace kes {
namespace {

class TKESMemoryTableData final : public TKESTableData {
public:
    using TKESTableData::TKESTableData;

    std::unique_ptr<TKESPageManager> CreateTemporaryPageManager() override {
        return std::make_unique<TKESMemoryPageManager>();
    }

private:
    void CreateRecordManager() override {
        FRecordManager = std::make_unique<TKESMemoryRecordManager>(FieldManager().MemoryRecordSize());
        if (FieldManager().BlobFieldsPresent()) FBLOBManager = std::make_unique<TKESMemoryBLOBManager>();
    }
};

}  // namespace

std::unique_ptr<TKESTableData> TKESMemoryDatabaseData::CreateTableData(const std::string& tableName) {
    return std::make_unique<TKESMemoryTableData>(*this, tableName);
}

}  // namespace kes
