#pragma once

#include <cstdint>

#include "engine/components/base_sql_processor.hpp"
#include "engine/sql/statements/sql_context.hpp"

namespace kes {

/// One statement. Its constructor parses it and changes nothing; ExecSQL carries it out, once.
class TKESSQLCommand {
public:
    explicit TKESSQLCommand(TKESQuery& query) : FContext(query) {}
    TKESSQLCommand(const TKESSQLCommand&) = delete;
    TKESSQLCommand& operator=(const TKESSQLCommand&) = delete;
    virtual ~TKESSQLCommand() = default;

    virtual void ExecSQL() = 0;

    /// The records that it gives, if any. They last as long as the command.
    const TKESQueryResult& Result() const { return FResult; }
    std::int64_t RowsAffected() const { return FRowsAffected; }

protected:
    TKESSQLContext FContext;
    TKESQueryResult FResult;
    std::int64_t FRowsAffected = 0;
};

}  // namespace kes
