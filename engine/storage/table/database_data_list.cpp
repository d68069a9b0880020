#include "engine/storage/table/database_data_list.hpp"

#include <utility>

namespace kes {

TKESDatabaseData* TKESDatabaseDataList::Find(const std::function<bool(TKESDatabaseData&)>& test) {
    const auto lock = Lock();
    for (const auto& item : FItems) {
        if (test(*item)) return item.get();
    }
    return nullptr;
}

TKESDatabaseData& TKESDatabaseDataList::Add(std::unique_ptr<TKESDatabaseData> databaseData) {
    const auto lock = Lock();
    return *FItems.emplace_back(std::move(databaseData));
}

void TKESDatabaseDataList::Remove(const TKESDatabaseData& databaseData) {
    const auto lock = Lock();
    std::erase_if(FItems, [removed = &databaseData](const auto& item) { return item.get() == removed; });
}

void TKESDatabaseDataList::Clear() {
    const auto lock = Lock();
    FItems.clear();
}

TKESDatabaseDataList& DatabaseDataList() {
    static TKESDatabaseDataList list;
    return list;
}

}  // namespace kes
