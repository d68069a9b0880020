#include "engine/sql/statements/update.hpp"

#include <algorithm>
#include <deque>

#include "engine/components/engine_error.hpp"
#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/row_changes.hpp"
#include "engine/sql/statements/select_parser.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/system/clock.hpp"

namespace kes {
namespace {

using platform::SameText;

constexpr int MaxAttempts = 15;
constexpr std::chrono::milliseconds AttemptPause{100};

[[noreturn]] void RaiseNoValue() {
    throw EKESException(30359, "Value is Null");
}

bool IsCausedByAnotherUser(const EKESEngineError& error) {
    using enum TKESRecordError;
    const TKESRecordError code = error.ErrorCode();
    return code == UpdateRecordModified || code == UpdateRecordDeleted || code == RecordLocked || code == TableLocked;
}

/// A column of the record that a table is editing, with what has been assigned to it so far.
class TEditedColumn final : public TKESFieldLink {
public:
    TEditedColumn(TKESTable& table, const TKESFieldDef& field)
        : TKESFieldLink(field.Name, field.AdvancedFieldType, field.FieldSize),
          LTable(table),
          FFieldNo(field.FieldNoReference) {}

    bool IsNull() override { return LTable.Field(FFieldNo).IsNull(); }
    const TKESVariant& Value() override {
        LTable.GetFieldValue(SlotForWriting(), FFieldNo);
        SlotForWriting().Cast(ValueType());
        return Slot();
    }

private:
    TKESTable& LTable;
    int FFieldNo;
};

/// The scope of the values of SET. Its columns last as long as it does.
class TEditedRecordScope final : public TKESScope {
public:
    TEditedRecordScope(TKESTable& table, const TKESTableName& name) : LTable(table), LName(name) {}

    TKESColumn& Resolve(const TKESColumnName& name, TKESColumnUse) override {
        if (TKESColumn* column = Find(name.FieldName)) return *column;
        throw EKESException(30115, "Field '%s' not found", name.FieldName);
    }

    TKESColumn* FindForSubquery(const TKESColumnName& name) override {
        const bool meansTable = name.TableName.empty() || SameText(name.TableName, LName.TableName) ||
                                SameText(name.TableName, LName.Pseudonym);
        return meansTable ? Find(name.FieldName) : nullptr;
    }

private:
    TKESColumn* Find(const std::string& fieldName) {
        const TKESFieldDef* field = LTable.Handle()->FieldDefs().GetDefByName(fieldName);
        return field ? &FColumns.emplace_back(LTable, *field) : nullptr;
    }

    TKESTable& LTable;
    const TKESTableName& LName;
    std::deque<TEditedColumn> FColumns;
};

}  // namespace

TKESSQLUpdate::TKESSQLUpdate(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    Require(lexer, IsNameOrWord(lexer.GetCurrentToken()) || lexer.At(tktParameter), 30217, "Table name");
    FSelect.FromTables.push_back({.Name = ParseTableName(lexer)});
    lexer.Expect(rwSET, 30220);
    if (lexer.Accept(tktLeftParenthesis)) {
        ParseRowAssignment(lexer);
    } else {
        ParseAssignments(lexer);
    }
    if (lexer.At(rwWHERE)) ParseSelectWhere(lexer, FContext, FSelect);
    RequireEndOfCommand(lexer);
}

void TKESSQLUpdate::ParseFieldName(TKESLexer& lexer) {
    lexer.RequireToken(30223);
    std::string& name = FFieldNames.emplace_back(lexer.TakeToken().Text);
    if (SameText(name, Target().TableName) && lexer.Accept(tktDot)) name = lexer.TakeToken().Text;
}

void TKESSQLUpdate::ParseAssignments(TKESLexer& lexer) {
    do {
        ParseFieldName(lexer);
        lexer.Expect("=", 30221);
        FFieldValues.push_back(TKESExpression::ParseForValueExpression(lexer, &FContext));
    } while (lexer.Accept(tktComma));
    if (!lexer.AtEnd() && !lexer.At(rwWHERE)) lexer.RaiseExpected(30222, ",");
    if (std::ranges::any_of(FFieldValues, &TKESExpression::IsEmpty)) RaiseNoValue();
}

void TKESSQLUpdate::ParseRowAssignment(TKESLexer& lexer) {
    do {
        ParseFieldName(lexer);
    } while (lexer.Accept(tktComma));
    lexer.Expect(tktRightParenthesis, 30494);
    lexer.Expect("=", 30495);
    lexer.RequireToken(30497);
    FSubquery = FContext.ParseSubquery(lexer);
}

void TKESSQLUpdate::ExecSQL() {
    TKESTargetRecords records(FSelect, FContext, TKESRecordError::UpdateOnTemporaryTable);
    const auto table = records.OpenTable(Target());
    for (const std::string& name : FFieldNames) LFields.push_back(&table->FieldByName(name));
    TEditedRecordScope scope(*table, Target());
    for (TKESExpression& value : FFieldValues) value.Bind(scope);
    if (FSubquery) FSubquery->Bind(scope);

    const auto updateRecord = [&] {
        table->Edit();
        ChangeAndPost(*table, [&] { AssignValues(*table); });
    };
    const bool canRetry = table->Handle()->CanUndoChanges() && !table->Handle()->Session().InTransaction();
    for (int attempt = 1;; ++attempt) {
        try {
            return RunBatchUpdate(*table, 20223, [&] { FRowsAffected = records.ForEach(*table, updateRecord); });
        } catch (const EKESEngineError& error) {
            if (!canRetry || !IsCausedByAnotherUser(error) || attempt == MaxAttempts) throw;
        }
        platform::Clock().Sleep(AttemptPause);
    }
}

void TKESSQLUpdate::AssignValues(TKESTable& table) {
    if (FSubquery && (FSubqueryRow.empty() || FSubquery->IsCorrelated())) ReadSubqueryRow();
    for (std::size_t i = 0; i < LFields.size(); ++i) {
        if (FSubquery) {
            AssignVariantToField(FSubqueryRow[i], table, *LFields[i]);
        } else {
            AssignExpressionToField(FFieldValues[i], table, *LFields[i]);
        }
    }
}

/// Takes the first row, or NULLs when there is none.
void TKESSQLUpdate::ReadSubqueryRow() {
    if (FSubquery->FieldCount() < std::ssize(LFields)) RaiseNoValue();
    FSubqueryRow.assign(LFields.size(), TKESVariant());
    FSubquery->Execute();
    if (!FSubquery->Next()) return;
    for (int i = 0; i < std::ssize(LFields); ++i) FSubqueryRow[i] = FSubquery->Field(i).Value();
}

}  // namespace kes
