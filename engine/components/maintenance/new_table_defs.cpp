#include "engine/components/maintenance/new_table_defs.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "engine/components/def_conversions.hpp"
#include "engine/foundation/base_expression.hpp"
#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/variant.hpp"
#include "platform/base/scope.hpp"

namespace kes {
namespace {

constexpr int MaxCompressionMode = 9;

template <class T>
constexpr std::pair<std::int64_t, std::int64_t> RangeOf = {std::numeric_limits<T>::min(),
                                                           std::numeric_limits<T>::max()};

/// A conversion between integer types keeps the low bits, so a default that the column cannot hold would be stored as
/// another number. Refuses it, as a value given in an INSERT is refused.
void CheckIntegerRange(const TKESVariant& value, TKESBaseFieldType type, const std::string& columnName) {
    if (!IsIntegerFieldType(type) || value.IsNull() || value.DataType() == type) return;
    const auto [min, max] = [type] {
        switch (type) {
            case bftSignedInt8: return RangeOf<std::int8_t>;
            case bftSignedInt16: return RangeOf<std::int16_t>;
            case bftSignedInt32: return RangeOf<std::int32_t>;
            case bftUnsignedInt8: return RangeOf<std::uint8_t>;
            case bftUnsignedInt16: return RangeOf<std::uint16_t>;
            case bftUnsignedInt32: return RangeOf<std::uint32_t>;
            default: return RangeOf<std::int64_t>;
        }
    }();
    const double number = value.AsDouble();
    if (number < static_cast<double>(min) || number > static_cast<double>(max)) {
        throw EKESException(30051, "The default %s of column '%s' lies outside the range %d to %d", value.AsString(),
                            columnName, min, max);
    }
}

/// None when the default is a value, or does not read as an expression.
std::unique_ptr<TKESBaseExpression> ExpressionOf(const TKESVariant& defaultValue) {
    std::unique_ptr<TKESBaseExpression> expression;
    platform::Quietly([&] { expression = PrepareDefaultValueExpr(defaultValue); });
    return expression;
}

/// An expression is computed for each new record and stored as a value would be. One value now shows whether the
/// column can take it at all, where otherwise every insert would fail.
void CheckDefault(TKESBaseExpression& expression, TKESBaseFieldType type, const std::string& columnName) {
    TKESVariant value;
    value.Link(expression.GetValue());
    CheckIntegerRange(value, type, columnName);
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
                CheckDefault(*expression, type, column.Name);
            } else {
                CheckIntegerRange(column.DefaultValue, type, column.Name);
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
