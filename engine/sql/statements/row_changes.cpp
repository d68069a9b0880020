#include "engine/sql/statements/row_changes.hpp"

#include <optional>

#include "engine/components/engine_error.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/sql_context.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/clock.hpp"

namespace kes {
namespace {

constexpr int WriteLockTries = 1125;
constexpr std::chrono::milliseconds WriteLockPause{80};

bool IsBinary(TKESBaseFieldType type) {
    return type == bftBlob || type == bftBytes || type == bftVarBytes;
}

TKESBaseFieldType ColumnTypeOf(const TKESTable& table, const platform::TField& field) {
    return table.Handle()->FieldDefs()[field.FieldNo() - 1].BaseFieldType;
}

}  // namespace

void AssignVariantToField(const TKESVariant& value, TKESTable& table, platform::TField& field) {
    if (value.IsNull()) return field.Clear();
    const TKESBaseFieldType columnType = ColumnTypeOf(table, field);
    if (IsBinary(columnType) || IsBinary(value.DataType())) return field.SetAsBytes(value.Content());
    if (IsStringFieldType(columnType) || field.IsBlob()) return field.SetAsWideString(value.AsWideString());
    // The field holds only a double.
    if (columnType == bftExtended && value.DataType() == bftExtended)
        return table.SetFieldValue(value, field.FieldNo() - 1);
    switch (field.DataType()) {
        // Through 64 bits, so that a number that the column cannot hold is refused and not cut to its low bits.
        case platform::ftInteger:
        case platform::ftLargeint: return field.SetAsLargeInt(value.AsInt64());
        case platform::ftDate: return field.SetAsDateTime(value.AsTDate());
        case platform::ftTime: return field.SetAsDateTime(value.AsTTime());
        case platform::ftDateTime:
        case platform::ftTimeStamp: return field.SetAsDateTime(value.AsTDateTime());
        default: return field.SetValue(value.AsVariant());
    }
}

void AssignExpressionToField(TKESExpression& expression, TKESTable& table, platform::TField& field) {
    AssignVariantToField(expression.GetValueFor(ColumnTypeOf(table, field)), table, field);
}

void ChangeAndPost(TKESTable& table, const std::function<void()>& change) {
    const platform::TScopeFail cancel([&] { table.Cancel(); });
    change();
    table.Post();
}

void RunBatchUpdate(TKESTable& table, int lockedCode, const std::function<void()>& change) {
    TKESCursor& cursor = *table.Handle();
    if (cursor.Session().InTransaction()) return change();

    std::optional<TKESTableLockScope> writeLock;
    for (int tries = 1; !writeLock.emplace(cursor, ltRW, TKESLockWait()).IsHeld(); ++tries) {
        platform::Clock().Sleep(WriteLockPause);
        if (tries == WriteLockTries) throw EKESException(lockedCode, "Table is locked");
    }
    // Keeps others from beginning an edit, but only where none has begun already.
    const TKESTableLockScope editLock(cursor, ltXIRW, {.AllowXIRWAfterSIRW = false});

    cursor.BeginBatchUpdate();
    const platform::TScopeFail cancel([&] { cursor.CancelBatchUpdate(); });
    change();
    cursor.EndBatchUpdate();
}

TKESTargetRecords::TKESTargetRecords(TKESSQLSelect& select, TKESSQLContext& context, TKESRecordError refusal)
    : LContext(context), FPlan(PlanSelect(select, context, nullptr, TKESPlanUse::Nested)) {
    if (!FPlan.Table) throw EKESEngineError(refusal);
    FPlan.Table->RecordID().MarkUsed();
}

std::unique_ptr<TKESTable> TKESTargetRecords::OpenTable(const TKESTableName& name) {
    const auto locks = LContext.LockTables();
    auto table = LContext.CreateTableComponent(name);
    table->Open();
    return table;
}

std::vector<TKESPageItemID> TKESTargetRecords::Find() {
    const auto locks = LContext.LockTables();
    std::vector<TKESPageItemID> ids;
    for (FPlan.Root->Execute(); FPlan.Root->Next();) {
        ids.push_back(TKESPageItemID::Load(FPlan.Table->RecordID().Value().Data()));
    }
    return ids;
}

std::int64_t TKESTargetRecords::ForEach(TKESTable& table, const std::function<void()>& change) {
    const std::vector<TKESPageItemID> ids = Find();
    for (const TKESPageItemID id : ids) {
        table.GotoBookmark(TKESDataSet::BookmarkOf(id));
        change();
    }
    return std::ssize(ids);
}

}  // namespace kes
