#pragma once

#include <memory>
#include <string_view>

#include "engine/foundation/data_operator.hpp"
#include "engine/foundation/scan_search_condition.hpp"
#include "engine/foundation/session_id.hpp"
#include "platform/base/bytes.hpp"

// Filters, searches and default values are expressions, which only the SQL layer can parse and evaluate. These two
// interfaces are all that the layers below it know of them.

namespace platform {
class TVariant;
}  // namespace platform

namespace kes {

class TKESCursor;
class TKESIndexDefs;
class TKESVariant;
struct TKESIndexDef;

/// A parsed expression whose field references are bound to a cursor.
class TKESBaseExpression {
public:
    virtual ~TKESBaseExpression() = default;

    /// From now on the references to the cursor's own fields read `record`. Called before each record is tested, so it
    /// must be cheap.
    virtual void AssignCursorBuffer(platform::TBytes record) = 0;
    /// The value, which may be NULL. It belongs to the expression and lasts until the next evaluation.
    virtual const TKESVariant& GetValue() = 0;
    /// The value as a condition: NULL is false.
    virtual bool GetResult() = 0;
    /// Whether a record always gives the same value, whenever and however often it is tested: there is no subquery,
    /// ROWNUM, RAND, LASTAUTOINC or current time in the expression.
    virtual bool DependsOnRecordOnly() const = 0;

    /// For each comparison that stands alone or under AND, and each index visible to the session whose first column can
    /// serve it, appends a condition on that column. A condition only narrows the search: it must hold for every record
    /// that satisfies the expression, and the whole expression is still tested on the records that it lets through.
    /// Asked again whenever a scan starts from either end, so the current values of an outer query may go into the
    /// keys.
    virtual void CreateIndexScanConditions(const TKESIndexDefs& indexDefs, TKESScanSearchConditionArray& conditions,
                                           TSessionID sessionID) = 0;
    /// Adds the next column of `indexDef` to the key of `condition`, when such a comparison demands one value or NULL
    /// of that column. Only asked for an scEqual condition that does not cover all columns yet.
    virtual bool ExtendMultiFieldIndexCondition(TKESScanSearchCondition& condition, const TKESIndexDef& indexDef) = 0;
};

/// How a filter or a search compares texts.
struct TKESMatchOptions {
    bool CaseInsensitive = false;
    /// A text matches every value that begins with it.
    bool PartialKey = false;
};

/// Makes expressions. Those over a cursor are bound to it and must not outlive it.
class TKESExpressionParser {
public:
    virtual ~TKESExpressionParser() = default;

    /// Raises the parser's error for bad syntax or an unknown field.
    virtual std::unique_ptr<TKESBaseExpression> ParseForFilter(TKESCursor& cursor, std::string_view filter,
                                                               TKESMatchOptions options) = 0;
    /// Each of the fields, separated by ";", equals its value: `keyValues` itself for one field, else an array.
    virtual std::unique_ptr<TKESBaseExpression> ParseForLocate(TKESCursor& cursor, std::string_view fieldNames,
                                                               const platform::TVariant& keyValues,
                                                               TKESMatchOptions options) = 0;
    /// One comparison, with the field on the left.
    virtual std::unique_ptr<TKESBaseExpression> ParseForIsAnyRecordMatchCondition(TKESCursor& cursor,
                                                                                  std::string_view fieldName,
                                                                                  TKESDataOperator comparison,
                                                                                  const TKESVariant& value) = 0;
    /// Null when the default is a plain value, which it is unless it is a text that parses as an expression without
    /// fields whose value reads differently from that text.
    virtual std::unique_ptr<TKESBaseExpression> ParseForDefaultValueExpression(const TKESVariant& defaultValue) = 0;
};

/// Plugs the parser in at start-up; null takes it out again. It is not owned.
void SetExpressionParser(TKESExpressionParser* parser);
/// Raises 20007 while there is none.
TKESExpressionParser& ExpressionParser();
/// The expression that a column default stands for, or null for a plain value. Only a text default needs the parser.
std::unique_ptr<TKESBaseExpression> PrepareDefaultValueExpr(const TKESVariant& defaultValue);

}  // namespace kes
