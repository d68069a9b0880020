#pragma once

#include <memory>

#include "engine/components/base_sql_processor.hpp"

namespace kes {

class TKESSQLCommand;

/// Runs the SQL text of a query. The whole text is scanned first; then each statement is parsed and executed before the
/// next is looked at.
class TKESSQLProcessor final : public TKESBaseSQLProcessor {
public:
    explicit TKESSQLProcessor(TKESQuery& query);
    ~TKESSQLProcessor() override;

    TKESQueryResult OpenQuery(const std::string& sql, const TKESSQLParams& params) override;
    void ExecuteQuery(const std::string& sql, const TKESSQLParams& params) override;
    std::int64_t RowsAffected() const override { return FRowsAffected; }

private:
    TKESQuery& LQuery;
    /// The last statement, while its result is shown.
    std::unique_ptr<TKESSQLCommand> FCommand;
    std::int64_t FRowsAffected = -1;
};

}  // namespace kes
