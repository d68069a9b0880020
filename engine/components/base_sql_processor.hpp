#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/components/sql_params.hpp"

// A query runs its text through the SQL layer, which lies above the components. This is all that they know of it.

namespace kes {

class TKESCursor;
class TKESQuery;

struct TKESQueryResult {
    /// Null when the last statement gives no records. The processor owns the cursor, which is open and lasts until
    /// the next run. The query keeps its projection, its index and its SQL filter.
    TKESCursor* Cursor = nullptr;
    bool ReadOnly = true;
};

/// Runs SQL texts for one query, from which it takes the database, the session and RequestLive.
class TKESBaseSQLProcessor {
public:
    virtual ~TKESBaseSQLProcessor() = default;

    /// Both run every statement of `sql`. The statements before a failing one keep their effects.
    virtual TKESQueryResult OpenQuery(const std::string& sql, const TKESSQLParams& params) = 0;
    virtual void ExecuteQuery(const std::string& sql, const TKESSQLParams& params) = 0;
    /// The sum over the statements of the last run; -1 before the first.
    virtual std::int64_t RowsAffected() const = 0;
};

/// The query is attached to its database, and outlives the processor.
using TKESSQLProcessorFactory = std::unique_ptr<TKESBaseSQLProcessor> (*)(TKESQuery& query);

/// Plugs the SQL layer in at start-up; null takes it out again.
void SetSQLProcessorFactory(TKESSQLProcessorFactory factory);
/// Raises 20007 while there is no factory.
std::unique_ptr<TKESBaseSQLProcessor> CreateSQLProcessor(TKESQuery& query);

}  // namespace kes
