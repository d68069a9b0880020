#include "engine/components/maintenance/new_table_defs.hpp"

#include "engine/components/def_conversions.hpp"
#include "engine/foundation/base_expression.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/variant.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

constexpr int MaxCompressionMode = 9;

/// None when the default is a value, or does not read as an expression.
std::unique_ptr<TKESBaseExpression> ExpressionOf(const TKESVariant& defaultValue) {
    std::unique_ptr<TKESBaseExpression> expression;
    platform::Quietly([&] { expression = PrepareDefaultValueExpr(defaultValue); });
    return expression;
}

/// An expression is computed for each new record and stored as a value would be. One value now shows whether the
/// column can take it at all, where otherwise every insert would fail.
void CheckDefault(TKESBaseExpression& expression, TKESBaseFieldType type) {
    TKESVariant value;
    value.Link(expression.GetValue());
    value.Cast(type);
}

}  // namespace

void NormalizeFieldDefsForCreate(TKESAdvFieldDefs& fieldDefs) {
    for (TKESAdvFieldDef& column : fieldDefs) {
        const TKESBaseFieldType type = AdvancedFieldTypeToBaseFieldType(column.DataType);
        if (column.DefaultValue.IsNull()) {
            column.DefaultValue.Cast(type);
        } else if (!IsBLOBFieldType(type)) {
            if (const auto expression = ExpressionOf(column.DefaultValue)) {
                CheckDefault(*expression, type);
            } else {
                column.DefaultValue.Cast(type);
            }
        }
        column.MinValue.Cast(type);
        column.MaxValue.Cast(type);
        if (!IsSizedAdvancedFieldType(column.DataType)) {
            column.Size = column.DataType == aftGuid ? platform::GuidTextSize : 0;
        }
    }
}

void ValidateFieldDefsForCreate(const TKESAdvFieldDefs& fieldDefs, const std::string& tableName) {
    for (int fieldNo = 0; fieldNo < fieldDefs.Count(); ++fieldNo) {
        const TKESAdvFieldDef& column = fieldDefs[fieldNo];
        if (column.Name.empty()) {
            throw EKESException(30499, "Missing field name. FieldNo=%d, table '%s'", fieldNo, tableName);
        }
        if (column.Size <= 0 && IsSizedAdvancedFieldType(column.DataType)) {
            throw EKESException(30453, "Cannot create table '%s' with field: %s %s(%d)", tableName, column.Name,
                                BaseFieldTypeToSQLName(AdvancedFieldTypeToBaseFieldType(column.DataType)), column.Size);
        }
        if (IsBLOBAdvancedFieldType(column.DataType) && column.BLOBCompressionAlgorithm != acaNone &&
            (column.BLOBCompressionMode == 0 || column.BLOBCompressionMode > MaxCompressionMode)) {
            throw EKESException(
                20257,
                "Invalid BlobCompressionMode (must be in 1..9 range) for blob field '%s'. Cannot create table '%s'",
                column.Name, tableName);
        }
    }
}

void NormalizeIndexColumnSizes(TKESAdvIndexDefs& indexDefs, const TKESAdvFieldDefs& fieldDefs) {
    const platform::TFieldDefs plainFieldDefs = ConvertAdvFieldDefsToFieldDefs(fieldDefs);
    for (TKESAdvIndexDef& advIndex : indexDefs) {
        TKESIndexDef index = ConvertAdvIndexDefToKESIndexDef(advIndex, plainFieldDefs);
        for (TKESIndexColumn& column : index.Columns) {
            const TKESAdvFieldDef* field = fieldDefs.Find(column.FieldName);
            if (column.MaxIndexedSize <= 0 || (field && !IsSizedAdvancedFieldType(field->DataType))) {
                column.MaxIndexedSize = DefaultMaxIndexedSize;
            }
        }
        advIndex.MaxIndexedSizes = ConvertKESIndexDefToAdvIndexDef(index).MaxIndexedSizes;
    }
}

}  // namespace kes
