#pragma once

#include "engine/foundation/base_expression.hpp"

namespace kes {

/// Makes the expressions that stand in no statement and read at most one record: filters, searches and defaults.
class TKESRecordExpressionParser : public TKESExpressionParser {
public:
    /// Raises 30119 for a blank text and 30115 for an unknown field. Whatever follows the condition is ignored.
    std::unique_ptr<TKESBaseExpression> ParseForFilter(TKESCursor& cursor, std::string_view filter,
                                                       TKESMatchOptions options) override;
    /// Raises 30112 when there are not as many values as names. A NULL key finds a NULL field.
    std::unique_ptr<TKESBaseExpression> ParseForLocate(TKESCursor& cursor, std::string_view fieldNames,
                                                       const platform::TVariant& keyValues,
                                                       TKESMatchOptions options) override;
    std::unique_ptr<TKESBaseExpression> ParseForIsAnyRecordMatchCondition(TKESCursor& cursor,
                                                                          std::string_view fieldName,
                                                                          TKESDataOperator comparison,
                                                                          const TKESVariant& value) override;
    std::unique_ptr<TKESBaseExpression> ParseForDefaultValueExpression(const TKESVariant& defaultValue) override;
};

}  // namespace kes
