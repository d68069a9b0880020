#include "engine/components/database_use.hpp"

#include "engine/components/data_set.hpp"
#include "engine/components/database.hpp"
#include "engine/components/session.hpp"
#include "platform/base/scope.hpp"
#include "platform/dataset/database_error.hpp"

namespace kes {

TKESDatabaseUse::TKESDatabaseUse(TKESSession& session, const std::string& databaseName, TKESDataSet* dataSet)
    : LDatabase(&session.OpenDatabase(databaseName, dataSet ? dataSet->Owner() : nullptr)), LDataSet(dataSet) {
    LDatabase->LUses.push_back(this);
}

TKESDatabaseUse::TKESDatabaseUse(TKESDatabase& database) : LDatabase(&database) {
    LDatabase->AddReference();
    LDatabase->LUses.push_back(this);
}

TKESDatabaseUse::~TKESDatabaseUse() {
    if (IsVoid()) return;
    std::erase(LDatabase->LUses, this);
    platform::Quietly([this] { LDatabase->Session().CloseDatabase(*LDatabase); });
}

TKESDatabase& TKESDatabaseUse::Database() const {
    if (IsVoid()) throw platform::EDatabaseError("Cannot perform this operation on a closed database");
    return *LDatabase;
}

TKESBaseSession& TKESDatabaseUse::EngineSession() const {
    return *Database().Handle();
}

}  // namespace kes
