#include <utility>

#include "engine/components/data_set.hpp"
#include "engine/components/database.hpp"
#include "engine/components/query.hpp"

// What a dataset does for a provider.

namespace kes {

bool TKESDataSet::PSInTransaction() const {
    return LHandle && LHandle->Session().InTransaction();
}

void TKESDataSet::PSStartTransaction() {
    auto use = AttachDatabase();
    use->Database().StartTransaction();
    FProviderTransaction = std::move(use);
}

void TKESDataSet::PSEndTransaction(bool commit) {
    const auto use = AttachDatabase();
    FProviderTransaction.reset();
    if (commit) {
        use->Database().Commit(true);
    } else {
        use->Database().Rollback();
    }
}

std::int64_t TKESDataSet::PSExecuteStatement(std::string sql, const platform::TParams& params) {
    TKESQuery query(FDatabaseName, std::move(sql));
    query.SetSessionName(FSessionName);
    query.Params() = params;
    query.ExecSQL();
    return query.RowsAffected();
}

void TKESDataSet::PSReset() {
    if (!Active()) return;
    Close();
    Open();
}

bool TKESDataSet::PSUpdateRecord(TUpdateKind updateKind, platform::TDataSet& delta) {
    return !OnUpdateRecord || OnUpdateRecord(delta, updateKind);
}

}  // namespace kes
