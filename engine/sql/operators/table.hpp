#pragma once

#include <array>
#include <deque>
#include <vector>

#include "engine/foundation/cursor.hpp"
#include "engine/sql/expression/cursor_expression.hpp"
#include "engine/sql/operators/operator.hpp"

namespace kes {

/// The leaf of a plan: the records of a base table. Its filter is the cursor's, so that indexes narrow the scan.
class TKESAOTable final : public TKESAO {
public:
    /// `cursor` is open, serves this operator alone and outlives it.
    explicit TKESAOTable(TKESCursor& cursor);
    ~TKESAOTable() override;

    TKESCursor& Cursor() const { return LCursor; }
    TKESNamedFields Columns();
    /// One more field link, which no query can name: the record's TKESPageItemID in its stored form.
    TKESFieldLink& RecordID() { return FRecordID; }

    void SetFilter(TKESBoundExpression condition) override;
    /// The filter compares `field` with a column of an outer query, so the table is searched for many values of it.
    void ExpectLookups(TKESFieldLink& field);

    /// The first index of the table that begins with `keys`; null when there is none, or a key is no column of it.
    const TKESIndexDef* FindIndex(const TKESSortKeys& keys) const;
    void SetIndex(const TKESIndexDef& index) { LCursor.SetIndexName(index.Name); }

    /// Makes the cursor itself the result of the query, which stays editable: filtered, ordered by `keys`, reduced to
    /// the first record of each of their values when `isDistinct`, and showing `columns`.
    void ExecuteLive(const TKESNamedFields& columns, const TKESSortKeys& keys, bool isDistinct);

    void Execute() override;
    bool HasRows() override;
    std::optional<std::int64_t> RecordCount() override;

private:
    /// Loads the columns of the conditions from each record that the cursor tests, each when a condition first needs
    /// it: most records fail the first one.
    class TFilter final : public TKESCursorExpression {
    public:
        using TKESCursorExpression::TKESCursorExpression;
        void Add(TKESBoundExpression condition);
        void AssignCursorBuffer(platform::TBytes record) override;
        const TKESVariant& GetValue() override;
        bool GetResult() override;

    private:
        /// Loads the columns of the operands up to `operandNo`.
        void LoadFor(std::size_t operandNo);

        /// For each operand of the filter's AND, the columns that it is the first to read.
        std::vector<TKESFieldLinks> FFieldsFirstRead;
        TKESFieldLinks FFields;
        platform::TBytes FRecord;
        /// The operands whose columns hold FRecord.
        std::size_t FLoadedCount = 0;
    };

    bool InternalNext() override;
    /// False at the end.
    bool ReadBatch();
    void IndexLookupFields();

    TKESCursor& LCursor;
    std::deque<TKESFieldLink> FColumns;
    TKESFieldLink FRecordID{"", aftBytes, TKESPageItemID::StoredSize};
    TKESFieldLinks FUsedFields;
    TFilter FFilter;
    TKESFieldLinks FLookupFields;
    std::int64_t FExecutionCount = 0;
    /// The records of the cursor's last read, where it left them, and the next of them to give. Reads grow from one
    /// record, so that a reader who stops early has not made the cursor read many more.
    TKESRecordsView FBatch;
    /// The last of them, where the read left the cursor.
    TKESPageItemID FBatchEnd;
    std::size_t FBatchSize = 0;
    std::size_t FBatchNext = 0;
    bool FIsAtEnd = false;
    std::array<std::byte, TKESPageItemID::StoredSize> FRecordIDData{};
};

}  // namespace kes
