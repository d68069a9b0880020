#include "engine/storage/table/database_data.hpp"

#include <algorithm>

#include "engine/storage/table/table_data.hpp"
#include "platform/base/letter_case.hpp"

namespace kes {

TKESDatabaseData::TKESDatabaseData(TKESDatabaseKind kind) : FKind(kind) {}

TKESDatabaseData::~TKESDatabaseData() = default;

TKESConnection TKESDatabaseData::ConnectSession(const TKESBaseSession& /*session*/) {
    ++FSessionCount;
    return {};
}

void TKESDatabaseData::DisconnectSession(const TKESBaseSession& /*session*/) {
    --FSessionCount;
}

std::vector<std::string> TKESDatabaseData::GetTablesList() {
    std::vector<std::string> names;
    for (const auto& table : FTableDataList) {
        if (table->IsLoaded()) names.push_back(table->TableName());
    }
    return names;
}

bool TKESDatabaseData::TableExists(std::string_view tableName) {
    return std::any_of(FTableDataList.begin(), FTableDataList.end(), [&](const auto& table) {
        return table->IsLoaded() && IsSameTableName(table->TableName(), tableName);
    });
}

TObjectID TKESDatabaseData::GetNewObjectId() {
    return ++FLastObjectID;
}

TKESTableData& TKESDatabaseData::FindOrCreateTableData(const std::string& tableName) {
    for (const auto& table : FTableDataList) {
        if (IsSameTableName(table->TableName(), tableName)) return *table;
    }
    return *FTableDataList.emplace_back(CreateTableData(tableName));
}

void TKESDatabaseData::ReleaseTableData(const TKESTableData& tableData) noexcept {
    if (tableData.IsLoaded() || !tableData.CursorList().empty()) return;
    std::erase_if(FTableDataList, [released = &tableData](const auto& table) { return table.get() == released; });
}

bool TKESDatabaseData::IsSameTableName(std::string_view name1, std::string_view name2) const {
    return platform::SameText(name1, name2);
}

}  // namespace kes
