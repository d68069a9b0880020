#include "engine/sql/expression/record_expression_parser.hpp"

#include <map>

#include "engine/foundation/cursor.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/record_buffer.hpp"
#include "engine/sql/expression/cursor_expression.hpp"
#include "engine/sql/expression/grammar/grammar.hpp"
#include "engine/sql/expression/nodes/boolean.hpp"
#include "engine/sql/expression/nodes/comparison.hpp"
#include "engine/sql/expression/nodes/leaves.hpp"
#include "platform/base/variant.hpp"
#include "platform/dataset/field_names.hpp"

namespace kes {

using platform::TBytes;
using platform::TVariant;

namespace {

[[noreturn]] void RaiseFieldNotFound(std::string_view name) {
    throw EKESException(30115, "Field '%s' not found", name);
}

/// The field that the user knows under that name, else one that a projection hides or renames.
const TKESFieldDef& FindField(const TKESCursor& cursor, std::string_view name) {
    const TKESFieldDef* field = cursor.VisibleFieldDefs().GetDefByName(name);
    if (field == nullptr) field = cursor.FieldDefs().GetDefByName(name);
    if (field == nullptr) RaiseFieldNotFound(name);
    return *field;
}

/// A field of the record that a cursor is testing, read when it is first asked for.
class TRecordColumn : public TKESColumn {
public:
    TRecordColumn(TKESCursor& cursor, const TKESFieldDef& field)
        : LCursor(cursor), FField(field), FRecord(cursor.CurrentRecordBuffer()) {}

    void SetRecord(TBytes record) {
        FRecord = record;
        FIsRead = false;
    }

    TKESAdvancedFieldType FieldType() const override { return FField.AdvancedFieldType; }
    int FieldSize() const override { return FField.FieldSize; }
    bool IsNull() override { return IsFieldNull(FField, FRecord); }
    std::optional<int> FieldNoIn(const TKESCursor&) const override { return FField.FieldNoReference; }

    const TKESVariant& Value() override {
        if (FIsRead) return FValue;
        if (IsNull()) {
            FValue.Clear(ValueTypeOf(FieldType()));
        } else if (FField.IsBLOB()) {
            LCursor.GetFieldValue(FValue, FField.FieldNoReference, TKESFieldAccess::Direct, FRecord);
            FValue.Cast(ValueTypeOf(FieldType()));
        } else {
            FValue.LinkData(FField.DataIn(FRecord), FField.BaseFieldType);
        }
        FIsRead = true;
        return FValue;
    }

private:
    TKESCursor& LCursor;
    const TKESFieldDef FField;
    TBytes FRecord;
    TKESVariant FValue;
    bool FIsRead = false;
};

/// A condition whose names are the fields of one cursor.
class TRecordCondition : public TKESCursorExpression, private TKESScope {
public:
    TRecordCondition(TKESCursor& cursor, TKESExprNodePtr root) : TKESCursorExpression(cursor), LFieldSource(cursor) {
        Expression() = TKESExpression(std::move(root));
        Expression().Bind(*this);
    }

    void AssignCursorBuffer(TBytes record) override {
        for (auto& [fieldNo, column] : FColumns) column.SetRecord(record);
    }

private:
    TKESColumn& Resolve(const TKESColumnName& name, TKESColumnUse) override {
        const TKESFieldDef& field = FindField(LFieldSource, name.FieldName);
        return FColumns.try_emplace(field.FieldNoReference, LFieldSource, field).first->second;
    }

    TKESCursor& LFieldSource;
    std::map<int, TRecordColumn> FColumns;
};

/// An expression that names no field.
class TDefaultValue : public TKESBaseExpression, private TKESScope {
public:
    explicit TDefaultValue(TKESExpression expression) : FExpression(std::move(expression)) { FExpression.Bind(*this); }

    void AssignCursorBuffer(TBytes) override {}
    const TKESVariant& GetValue() override { return FExpression.GetValue(); }
    bool GetResult() override { return FExpression.GetResult(); }
    bool DependsOnRecordOnly() const override { return FExpression.IsRepeatable(); }
    void CreateIndexScanConditions(const TKESIndexDefs&, TKESScanSearchConditionArray&, TSessionID) override {}
    bool ExtendMultiFieldIndexCondition(TKESScanSearchCondition&, const TKESIndexDef&) override { return false; }

private:
    TKESColumn& Resolve(const TKESColumnName& name, TKESColumnUse) override { RaiseFieldNotFound(name.FieldName); }

    TKESExpression FExpression;
};

/// Null unless the whole text is one value expression.
std::unique_ptr<TDefaultValue> ParseDefault(std::string_view text) {
    TKESLexer lexer(text);
    if (lexer.NumCommands() != 1 || !lexer.GetNextCommand()) return nullptr;
    TKESExpression expression = TKESExpression::ParseForValueExpression(lexer, nullptr);
    return lexer.AtEnd() ? std::make_unique<TDefaultValue>(std::move(expression)) : nullptr;
}

TKESExprNodePtr FieldComparison(std::string_view fieldName, TKESDataOperator op, const TKESVariant& value,
                                TKESMatchOptions options) {
    return std::make_shared<TKESExprNodeComparison>(
        op, std::make_shared<TKESExprNodeField>(TKESColumnName{.FieldName = std::string(fieldName)}),
        std::make_shared<TKESExprNodeConst>(value),
        TKESCompareOptions{.CaseInsensitive = options.CaseInsensitive, .PartialKey = options.PartialKey});
}

/// For a date or time field a plain number counts days as a TDateTime does.
TKESVariant LocateKey(const TKESFieldDef& field, const TVariant& given) {
    TKESVariant key;
    const bool isMoment = given.Type() == platform::varInteger || given.Type() == platform::varDouble ||
                          given.Type() == platform::varDate;
    if (!isMoment || !IsDateTimeFieldType(field.BaseFieldType)) {
        key.SetAsVariant(given);
    } else if (field.BaseFieldType == bftTime) {
        key.SetAsTTime(given.AsDateTime());
    } else {
        key.SetAsTDateTime(given.AsDateTime());
    }
    return key;
}

}  // namespace

std::unique_ptr<TKESBaseExpression> TKESRecordExpressionParser::ParseForFilter(TKESCursor& cursor,
                                                                               std::string_view filter,
                                                                               TKESMatchOptions options) {
    TKESLexer lexer(filter, TKESSQLParams());
    if (!lexer.GetNextCommand()) throw EKESException(30119, "Blank SQL command");
    return std::make_unique<TRecordCondition>(cursor, TKESGrammar(lexer, nullptr, options).Condition());
}

std::unique_ptr<TKESBaseExpression> TKESRecordExpressionParser::ParseForLocate(TKESCursor& cursor,
                                                                               std::string_view fieldNames,
                                                                               const TVariant& keyValues,
                                                                               TKESMatchOptions options) {
    const std::vector<std::string> names = platform::SplitFieldNameList(fieldNames);
    const std::span<const TVariant> values =
        keyValues.IsArray() ? std::span(keyValues.Items()) : std::span(&keyValues, 1);
    if (names.size() != values.size()) {
        throw EKESException(30112, "Count of FieldNames (%d) not equal counts of KeyValues (%d)", names.size(),
                            values.size());
    }
    TKESExprNodeArray comparisons;
    for (std::size_t i = 0; i < names.size(); ++i) {
        comparisons.push_back(
            FieldComparison(names[i], doEQ, LocateKey(FindField(cursor, names[i]), values[i]), options));
    }
    return std::make_unique<TRecordCondition>(cursor,
                                              std::make_shared<TKESExprNodeBoolean>(doAND, std::move(comparisons)));
}

std::unique_ptr<TKESBaseExpression> TKESRecordExpressionParser::ParseForIsAnyRecordMatchCondition(
    TKESCursor& cursor, std::string_view fieldName, TKESDataOperator comparison, const TKESVariant& value) {
    return std::make_unique<TRecordCondition>(cursor, FieldComparison(fieldName, comparison, value, {}));
}

std::unique_ptr<TKESBaseExpression> TKESRecordExpressionParser::ParseForDefaultValueExpression(
    const TKESVariant& defaultValue) {
    if (!defaultValue.IsStringDataType()) return nullptr;
    const std::string text = defaultValue.AsString();
    try {
        // The trial evaluation is made on a copy, so that it counts as no record.
        const auto trial = ParseDefault(text);
        return trial && trial->GetValue().AsString() != text ? ParseDefault(text) : nullptr;
    } catch (const platform::EException&) {
        return nullptr;
    }
}

}  // namespace kes
