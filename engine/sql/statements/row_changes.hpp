#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/sql/statements/query_planner.hpp"
#include "platform/dataset/field.hpp"

// What INSERT, UPDATE and DELETE have in common.

namespace kes {

class TKESTable;

/// Stores `value` in a field of the record that a table is editing. A text or memo field takes the value's text, cut to
/// its size; where the field or the value is binary, exactly the bytes are stored.
void AssignVariantToField(const TKESVariant& value, TKESTable& table, platform::TField& field);
/// The same for the value of a bound expression.
void AssignExpressionToField(TKESExpression& expression, TKESTable& table, platform::TField& field);

/// Runs `change` and posts the record that `table` has begun to edit or insert; a failure cancels it.
void ChangeAndPost(TKESTable& table, const std::function<void()>& change);

/// Runs `change` under the table's write lock, and writes all that it does to a disk table or none. In a transaction
/// it just runs. Raises `lockedCode` when the lock cannot be had in a minute and a half.
void RunBatchUpdate(TKESTable& table, int lockedCode, const std::function<void()>& change);

/// The records that an UPDATE or DELETE is about.
class TKESTargetRecords {
public:
    /// Plans `select`. Raises EKESEngineError with `refusal` unless its rows are the records of one base table.
    TKESTargetRecords(TKESSQLSelect& select, TKESSQLContext& context, TKESRecordError refusal);

    /// Waits, as a SELECT does, while others write to the tables, and raises 20225 when they go on for a minute and a
    /// half. Meanwhile opens a table component on `name`, which the records are in.
    std::unique_ptr<TKESTable> OpenTable(const TKESTableName& name);

    /// Takes `table`, which is open on the same table, to each of the records in turn and calls `change`. All are found
    /// before the first is changed. Returns their number.
    std::int64_t ForEach(TKESTable& table, const std::function<void()>& change);

private:
    std::vector<TKESPageItemID> Find();

    TKESSQLContext& LContext;
    TKESQueryPlan FPlan;
};

}  // namespace kes
