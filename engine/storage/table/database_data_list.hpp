#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/storage/table/database_data.hpp"

namespace kes {

/// The databases that the process has open. Its lock is taken before that of any database.
class TKESDatabaseDataList {
public:
    /// Hold it across a search and what follows from it. The thread that holds it may take it again.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(FMutex); }

    /// The first database that passes the test, or null.
    TKESDatabaseData* Find(const std::function<bool(TKESDatabaseData&)>& test);
    TKESDatabaseData& Add(std::unique_ptr<TKESDatabaseData> databaseData);
    /// Frees the database.
    void Remove(const TKESDatabaseData& databaseData);
    /// Frees them all, and with them the in-memory and temporary tables. No session may be connected.
    void Clear();

private:
    std::recursive_mutex FMutex;
    std::vector<std::unique_ptr<TKESDatabaseData>> FItems;
};

TKESDatabaseDataList& DatabaseDataList();

}  // namespace kes
