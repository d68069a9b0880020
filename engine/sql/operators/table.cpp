#include "engine/sql/operators/table.hpp"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

#include "engine/foundation/exception.hpp"
#include "engine/sql/expression/nodes/node.hpp"

namespace kes {
namespace {

// An index costs about as much as this many scans, and gains nothing on a table of a page or two.
constexpr int ScansBeforeIndexing = 8;
constexpr int RecordsWorthIndexing = 100;
/// Enough to make the cost of a read of the table small beside that of the records.
constexpr std::size_t MaxBatchSize = 64;

TKESOrder OrderOf(const TKESSortKeys& keys) {
    TKESOrder order;
    for (const TKESSortKey& key : keys) {
        order.push_back({.FieldName = key.Field->FieldName(), .Descending = key.Descending, .CaseInsensitive = false});
    }
    return order;
}

}  // namespace

void TKESAOTable::TFilter::Add(TKESBoundExpression condition) {
    const std::size_t firstOperand = Expression().ConjunctCount();
    Expression().AddAndMoveNodesFromExpression(std::move(condition.Expression));
    FFieldsFirstRead.resize(Expression().ConjunctCount());
    for (TKESFieldLink* field : condition.Fields) {
        if (std::ranges::find(FFields, field) != FFields.end() || firstOperand == FFieldsFirstRead.size()) continue;
        FFields.push_back(field);
        FFieldsFirstRead[firstOperand].push_back(field);
    }
}

void TKESAOTable::TFilter::AssignCursorBuffer(platform::TBytes record) {
    FRecord = record;
    FLoadedCount = 0;
}

void TKESAOTable::TFilter::LoadFor(std::size_t operandNo) {
    for (; FLoadedCount < FFieldsFirstRead.size() && FLoadedCount <= operandNo; ++FLoadedCount) {
        for (TKESFieldLink* field : FFieldsFirstRead[FLoadedCount]) field->Load(FRecord);
    }
}

const TKESVariant& TKESAOTable::TFilter::GetValue() {
    LoadFor(std::numeric_limits<std::size_t>::max());
    return TKESCursorExpression::GetValue();
}

// As an AND is tested: FALSE ends it, and NULL leaves the rest to be tested.
bool TKESAOTable::TFilter::GetResult() {
    TKESExpression& condition = Expression();
    TKESTruth result = TKESTruth::True;
    for (std::size_t i = 0; i < FFieldsFirstRead.size(); ++i) {
        if (i == FLoadedCount) {
            for (TKESFieldLink* field : FFieldsFirstRead[i]) field->Load(FRecord);
            ++FLoadedCount;
        }
        const TKESTruth truth = condition.TestConjunct(i);
        if (truth == TKESTruth::False) return false;
        if (truth == TKESTruth::Unknown) result = truth;
    }
    return result == TKESTruth::True;
}

TKESAOTable::TKESAOTable(TKESCursor& cursor) : LCursor(cursor), FFilter(cursor) {
    for (const TKESFieldDef& field : cursor.FieldDefs()) FFieldLinks.push_back(&FColumns.emplace_back(cursor, field));
    FFieldLinks.push_back(&FRecordID);
}

TKESAOTable::~TKESAOTable() {
    LCursor.SetSQLFilter(nullptr);
}

TKESNamedFields TKESAOTable::Columns() {
    TKESNamedFields columns;
    for (TKESFieldLink& field : FColumns) columns.push_back({field.FieldName(), &field});
    return columns;
}

void TKESAOTable::SetFilter(TKESBoundExpression condition) {
    FFilter.Add(std::move(condition));
    LCursor.SetSQLFilter(&FFilter);
}

void TKESAOTable::ExpectLookups(TKESFieldLink& field) {
    const bool isIndexable = IsScalarAdvancedFieldType(field.FieldType()) && !field.TableField()->IsBLOB();
    if (isIndexable && std::ranges::count(FLookupFields, &field) == 0) FLookupFields.push_back(&field);
}

const TKESIndexDef* TKESAOTable::FindIndex(const TKESSortKeys& keys) const {
    const auto isOwn = [this](const TKESSortKey& key) { return key.Field->FieldNoIn(LCursor).has_value(); };
    if (!std::ranges::all_of(keys, isOwn)) return nullptr;
    return LCursor.IndexDefs().FindIndex(OrderOf(keys), LCursor.Session().SessionID(), LCursor.FieldDefs());
}

void TKESAOTable::ExecuteLive(const TKESNamedFields& columns, const TKESSortKeys& keys, bool isDistinct) {
    if (isDistinct) {
        LCursor.ApplyDistinct(OrderOf(keys));
    } else if (!keys.empty()) {
        LCursor.SetIndexName(LCursor.FindOrCreateIndex(OrderOf(keys)).Name);
    }
    std::vector<TKESProjectedField> projection;
    for (const TKESNamedField& column : columns) projection.push_back({column.Field->FieldName(), column.Name});
    LCursor.ApplyProjection(projection);
}

void TKESAOTable::Execute() {
    if (++FExecutionCount == 1) FUsedFields = UsedFields(FieldsOf(Columns()));
    if (FExecutionCount == ScansBeforeIndexing && !FLookupFields.empty()) IndexLookupFields();
    LCursor.DisableRecordBitmap();
    LCursor.InternalFirst();
    FBatch = {};
    FBatchSize = FBatchNext = 0;
    FIsAtEnd = false;
}

void TKESAOTable::IndexLookupFields() {
    LCursor.SetSQLFilter(nullptr);
    if (LCursor.RecordCount() >= RecordsWorthIndexing) LCursor.FindOrCreateIndex(OrderOf(AscendingKeys(FLookupFields)));
    LCursor.SetSQLFilter(&FFilter);
}

bool TKESAOTable::HasRows() {
    Execute();
    return LCursor.HasVisibleRecord();
}

std::optional<std::int64_t> TKESAOTable::RecordCount() {
    if (LCursor.Restrictions().IsFilterApplied()) return std::nullopt;
    return LCursor.RecordCount();
}

bool TKESAOTable::ReadBatch() {
    if (FIsAtEnd) return false;
    FBatchSize = std::min(std::max<std::size_t>(2 * FBatchSize, 1), MaxBatchSize);
    FBatchNext = 0;
    const TKESGetRecordResult result = LCursor.GetNextRecords(FBatchSize, FBatch);
    if (result == grrError) throw EKESException(20225, "Table is locked");
    // Asked again, a cursor on an index would give its last record once more.
    FIsAtEnd = result != grrOK;
    // A read that ends short of the end gives records: an empty one is an end that was not said.
    assert(FBatch.Count() > 0 || FIsAtEnd);
    if (FBatch.Count() > 0) FBatchEnd = FBatch.RecordIDs.back();
    return FBatch.Count() > 0;
}

bool TKESAOTable::InternalNext() {
    if (FBatchNext == FBatch.Count() && !ReadBatch()) return false;
    // The records lie where the cursor's read left them until anything else moves the cursor off the last of them.
    assert(LCursor.CurrentRecordID == FBatchEnd && FBatch.RecordIDs.back() == FBatchEnd);
    const platform::TBytes record = FBatch.Record(FBatchNext);
    for (TKESFieldLink* field : FUsedFields) field->Load(record);
    FBatch.RecordIDs[FBatchNext++].Store(FRecordIDData, 0);
    FRecordID.SlotForWriting().LinkData(FRecordIDData, bftBytes);
    return true;
}

}  // namespace kes
