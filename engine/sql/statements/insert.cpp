#include "engine/sql/statements/insert.hpp"

#include <utility>

#include "engine/components/table.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/sql/statements/constant_scope.hpp"
#include "engine/sql/statements/row_changes.hpp"
#include "engine/sql/statements/select.hpp"
#include "engine/sql/statements/select_parser.hpp"
#include "platform/base/format.hpp"

namespace kes {
namespace {

constexpr int LockedCode = 20224;

}  // namespace

TKESSQLInsert::TKESSQLInsert(TKESLexer& lexer, TKESQuery& query) : TKESSQLCommand(query) {
    ParseTarget(lexer);
    if (lexer.At(tktLeftParenthesis) && !lexer.LookNextToken().Is(rwSELECT)) ParseFieldNames(lexer);
    if (lexer.Accept(rwVALUES)) {
        do {
            ParseRow(lexer);
        } while (lexer.Accept(tktComma));
    } else {
        ParseSource(lexer);
    }
    RequireEndOfCommand(lexer);
}

void TKESSQLInsert::ParseTarget(TKESLexer& lexer) {
    lexer.RequireToken(30205);
    lexer.Expect(rwINTO, 30206);
    FTable.InMemory = lexer.Accept(rwMEMORY);
    FTable.TableName = ParseTableNamePart(lexer, FTable.InMemory ? 30208 : 30207);
    if (lexer.Accept(tktDot))
        FTable.DatabaseName = std::exchange(FTable.TableName, ParseTableNameAfterDatabase(lexer, 30493));
    lexer.RequireToken(30209);
    FTable.Password = CheckPassword(lexer, 30210);
    lexer.RequireToken(30211);
}

void TKESSQLInsert::ParseFieldNames(TKESLexer& lexer) {
    lexer.TakeToken();
    do {
        FFieldNames.push_back(ParseName(lexer, 2156, "Field name"));
    } while (lexer.Accept(tktComma));
    RequireParenthesis(lexer, tktRightParenthesis, 30212);
}

void TKESSQLInsert::ParseRow(TKESLexer& lexer) {
    RequireParenthesis(lexer, tktLeftParenthesis, 30214);
    std::vector<TKESExpression>& row = FFieldValues.emplace_back();
    do {
        lexer.RequireToken(30203);
        if (row.emplace_back(TKESExpression::ParseForValueExpression(lexer, &FContext)).IsEmpty()) {
            lexer.Raise(30357, platform::Format("Error parsing parameter '%s'", lexer.GetCurrentToken().Text));
        }
    } while (lexer.Accept(tktComma));
    if (!lexer.At(tktRightParenthesis)) RequireEndOfCommand(lexer);

    if (!FFieldNames.empty() && row.size() != FFieldNames.size()) {
        lexer.Raise(20259, platform::Format("Number of field names does not equal the number of field values: "
                                            "%d <> %d. Found",
                                            FFieldNames.size(), row.size()));
    }
    lexer.TakeToken();
}

void TKESSQLInsert::ParseSource(TKESLexer& lexer) {
    const bool isEnclosed = lexer.Accept(tktLeftParenthesis);
    if (!isEnclosed && !lexer.At(rwSELECT)) lexer.Raise(30213, "Unexpected end of SQL command found");
    FSelect = ParseSelect(lexer, FContext);
    if (isEnclosed && !lexer.Accept(tktRightParenthesis)) lexer.Raise(20256, "Missing symbol ')'");
}

void TKESSQLInsert::ExecSQL() {
    if (FSelect) {
        InsertSelected();
    } else {
        InsertValues();
    }
}

std::vector<platform::TField*> TKESSQLInsert::TargetFields(TKESTable& table, int valueCount, bool byName) const {
    const int fieldCount = byName ? std::ssize(FFieldNames) : table.FieldCount();
    if (valueCount > fieldCount) {
        throw EKESException(20259, "Number of field names does not equal the number of field values: %d <> %d",
                            fieldCount, valueCount);
    }
    std::vector<platform::TField*> fields;
    for (int i = 0; i < valueCount; ++i)
        fields.push_back(byName ? &table.FieldByName(FFieldNames[i]) : &table.Field(i));
    return fields;
}

void TKESSQLInsert::InsertValues() {
    const auto table = FContext.OpenTargetTable(FTable, LockedCode);
    for (std::vector<TKESExpression>& row : FFieldValues) {
        const auto fields = TargetFields(*table, std::ssize(row), !FFieldNames.empty());
        table->Insert();
        ChangeAndPost(*table, [&] {
            for (int i = 0; i < std::ssize(row); ++i) AssignExpressionToField(BindConstant(row[i]), *table, *fields[i]);
        });
        ++FRowsAffected;
    }
}

void TKESSQLInsert::InsertSelected() {
    const auto result = Materialize(PlanSelect(*FSelect, FContext, nullptr, TKESPlanUse::Result), FContext);
    TKESCursor& source = result->Cursor();
    const auto table = FContext.OpenTargetTable(FTable, LockedCode);
    const auto fields = TargetFields(*table, source.FieldDefs().Count(), !FFieldNames.empty());

    TKESVariant value;
    const auto copyRow = [&] {
        for (int i = 0; i < std::ssize(fields); ++i) {
            source.GetFieldValue(value, i);
            value.Cast(ValueTypeOf(source.FieldDefs()[i].AdvancedFieldType));
            AssignVariantToField(value, *table, *fields[i]);
        }
    };
    RunBatchUpdate(*table, LockedCode, [&] {
        for (; source.GetRecordBuffer(grmNext) == grrOK; ++FRowsAffected) {
            table->Insert();
            ChangeAndPost(*table, copyRow);
        }
    });
}

}  // namespace kes
