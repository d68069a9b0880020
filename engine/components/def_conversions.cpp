#include "engine/components/def_conversions.hpp"

#include <algorithm>

#include "engine/foundation/exception.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/number_text.hpp"
#include "platform/base/text.hpp"
#include "platform/dataset/field_names.hpp"

namespace kes {
namespace {

using platform::SplitFieldNameList;
using platform::TFieldDefs;

/// Copies the members that an extended and an engine column both have under the same name.
template <class TFrom, class TTo>
void CopyColumnSettings(const TFrom& from, TTo& to) {
    to.DefaultValue = from.DefaultValue;
    to.BLOBCompressionAlgorithm = from.BLOBCompressionAlgorithm;
    to.BLOBCompressionMode = from.BLOBCompressionMode;
    to.BLOBBlockSize = from.BLOBBlockSize;
    to.AutoincIncrement = from.AutoincIncrement;
    to.AutoincInitialValue = from.AutoincInitialValue;
    to.AutoincMinValue = from.AutoincMinValue;
    to.AutoincMaxValue = from.AutoincMaxValue;
    to.AutoincCycled = from.AutoincCycled;
}

void AddFieldConstraints(const TKESAdvFieldDef& column, TKESConstraintDefs& constraints) {
    if (column.Required) constraints.AddNotNull(ShortName(column.Name));
    if (column.MinValue.IsNull() && column.MaxValue.IsNull()) return;
    TKESConstraintDef& check = constraints.AddCheck(ShortName(column.Name));
    check.MinValue = column.MinValue;
    check.MaxValue = column.MaxValue;
}

bool IsNotNull(const TKESFieldDef& field, const TKESConstraintDefs& constraints) {
    return std::ranges::any_of(constraints, [&](const TKESConstraintDef& constraint) {
        return constraint.ConstraintType == ctNotNull && constraint.ColumnObjectID == field.ObjectID;
    });
}

void CheckConstraintColumn(const TKESConstraintDef& constraint, const TKESFieldDefs& fieldDefs) {
    if (constraint.IsKey()) return;
    if (constraint.ConstraintType == ctFK) throw EKESException(30039, "Not implemented yet");
    if (fieldDefs.GetDefByObjectId(constraint.ColumnObjectID)) return;
    throw EKESException(constraint.ConstraintType == ctNotNull ? 30032 : 30031, "Field #%d not found",
                        constraint.ColumnObjectID);
}

/// Whether a setting holds for the field `name`: it is in `list`, or the list is empty and the setting holds for all.
bool Applies(const std::string& name, std::string_view list, bool forAll) {
    const auto names = SplitFieldNameList(list);
    if (names.empty()) return forAll;
    return std::ranges::any_of(names, [&](const std::string& each) { return platform::SameText(each, name); });
}

bool SameList(std::string_view a, std::string_view b) {
    return platform::SameText(platform::Trim(a), platform::Trim(b));
}

void AppendToList(std::string& list, const std::string& entry) {
    list += list.empty() ? entry : ";" + entry;
}

}  // namespace

TKESAdvFieldDefs ConvertFieldDefsToAdvFieldDefs(const TFieldDefs& fieldDefs) {
    TKESAdvFieldDefs result;
    for (const auto& field : fieldDefs) {
        result.Add({field.Name, FieldTypeToAdvancedFieldType(field.DataType), field.Size, field.Required});
    }
    return result;
}

TFieldDefs ConvertAdvFieldDefsToFieldDefs(const TKESAdvFieldDefs& advFieldDefs) {
    TFieldDefs result;
    for (const auto& field : advFieldDefs) {
        result.Add({field.Name, AdvancedFieldTypeToFieldType(field.DataType), field.Size, field.Required});
    }
    return result;
}

TKESTableDefs ConvertAdvFieldDefsToKESFieldDefs(const TKESAdvFieldDefs& advFieldDefs, TKESIndexDefs indexDefs,
                                                bool skipFieldConstraints) {
    TKESTableDefs table{.IndexDefs = std::move(indexDefs)};
    for (const TKESAdvFieldDef& column : advFieldDefs) {
        CheckNameCanBeStored(column.Name, "Field");
        TKESFieldDef& field = table.FieldDefs.AddField(ShortName(column.Name), column.DataType, column.Size);
        CopyColumnSettings(column, field);
        if (field.BLOBBlockSize <= 0) field.BLOBBlockSize = DefaultBLOBBlockSize;
        if (!skipFieldConstraints) AddFieldConstraints(column, table.ConstraintDefs);
    }
    for (const TKESIndexDef& index : table.IndexDefs) ConvertIndexDefToConstraintDef(index, table.ConstraintDefs);
    return table;
}

TKESAdvFieldDefs ConvertKESFieldDefsToAdvFieldDefs(const TKESFieldDefs& visibleFieldDefs,
                                                   const TKESFieldDefs& fieldDefs,
                                                   const TKESConstraintDefs& constraintDefs) {
    for (const TKESConstraintDef& constraint : constraintDefs) CheckConstraintColumn(constraint, fieldDefs);

    TKESAdvFieldDefs result;
    for (const TKESFieldDef& field : visibleFieldDefs) {
        const int size = field.AdvancedFieldType == aftGuid ? 0 : field.FieldSize;
        TKESAdvFieldDef& column =
            result.Add({field.Name, field.AdvancedFieldType, size, IsNotNull(field, constraintDefs)});
        column.ObjectID = field.ObjectID;
        CopyColumnSettings(field, column);
        for (const TKESConstraintDef& constraint : constraintDefs) {
            if (constraint.ConstraintType != ctCheck || constraint.ColumnObjectID != field.ObjectID) continue;
            column.MinValue = constraint.MinValue;
            column.MaxValue = constraint.MaxValue;
        }
    }
    return result;
}

TFieldDefs ConvertKESFieldDefsToFieldDefs(const TKESFieldDefs& fieldDefs, const TKESConstraintDefs& constraintDefs) {
    TFieldDefs result;
    for (const TKESFieldDef& field : fieldDefs) {
        const TKESAdvancedFieldType type = field.AdvancedFieldType;
        const int size = type == aftGuid                  ? platform::GuidTextSize
                         : IsSizedAdvancedFieldType(type) ? field.FieldSize
                                                          : 0;
        result.Add({field.Name, AdvancedFieldTypeToFieldType(type), size,
                    !field.IsAutoinc() && IsNotNull(field, constraintDefs)});
    }
    return result;
}

TKESAdvIndexDefs ConvertIndexDefsToAdvIndexDefs(const platform::TIndexDefs& indexDefs) {
    TKESAdvIndexDefs result;
    for (const auto& index : indexDefs) {
        result.Add({index.Name, index.Fields, index.Options, index.DescFields, index.CaseInsFields});
    }
    return result;
}

platform::TIndexDefs ConvertAdvIndexDefsToIndexDefs(const TKESAdvIndexDefs& advIndexDefs) {
    platform::TIndexDefs result;
    for (const auto& index : advIndexDefs) {
        auto& options =
            result.Add({index.Name, index.Fields, index.Options, index.DescFields, index.CaseInsFields}).Options;
        if (SameList(index.DescFields, index.Fields)) options.Set(platform::ixDescending);
        if (SameList(index.CaseInsFields, index.Fields)) options.Set(platform::ixCaseInsensitive);
    }
    return result;
}

TKESIndexDef ConvertAdvIndexDefToKESIndexDef(const TKESAdvIndexDef& advIndexDef, const TFieldDefs& fieldDefs) {
    if (advIndexDef.Name.empty()) throw EKESException(20048, "Invalid index name '%s'", "");
    if (advIndexDef.Fields.empty()) throw EKESException(20049, "Cannot find index field '%s'", "");

    const platform::TIndexOptions options = advIndexDef.Options;
    CheckNameCanBeStored(advIndexDef.Name, "Index");
    TKESIndexDef index;
    index.Name = ShortName(advIndexDef.Name);
    index.Unique = options.Has(platform::ixUnique);
    index.Primary = options.Has(platform::ixPrimary);
    index.Temporary = advIndexDef.Temporary;

    const auto sizes = SplitFieldNameList(advIndexDef.MaxIndexedSizes);
    for (const std::string& name : SplitFieldNameList(advIndexDef.Fields)) {
        if (!fieldDefs.Find(name)) throw EKESException(20050, "Cannot find index field '%s'", name);
        const std::size_t position = index.Columns.size();
        const bool hasSize = position < sizes.size() && !sizes[position].empty();
        index.Columns.push_back(
            {.FieldName = ShortName(name),
             .Descending = Applies(name, advIndexDef.DescFields, options.Has(platform::ixDescending)),
             .CaseInsensitive = Applies(name, advIndexDef.CaseInsFields, options.Has(platform::ixCaseInsensitive)),
             .MaxIndexedSize = hasSize ? platform::StrToInt(sizes[position]) : DefaultMaxIndexedSize});
    }
    return index;
}

TKESIndexDefs ConvertAdvIndexDefsToKESIndexDefs(const TKESAdvIndexDefs& advIndexDefs, const TFieldDefs& fieldDefs) {
    TKESIndexDefs result;
    for (const auto& index : advIndexDefs) result.Add(ConvertAdvIndexDefToKESIndexDef(index, fieldDefs));
    return result;
}

TKESAdvIndexDef ConvertKESIndexDefToAdvIndexDef(const TKESIndexDef& indexDef) {
    TKESAdvIndexDef index{.Name = indexDef.Name, .Temporary = indexDef.Temporary};
    index.Options.Set(platform::ixUnique, indexDef.Unique);
    index.Options.Set(platform::ixPrimary, indexDef.Primary);
    for (const TKESIndexColumn& column : indexDef.Columns) {
        AppendToList(index.Fields, column.FieldName);
        if (column.Descending) AppendToList(index.DescFields, column.FieldName);
        if (column.CaseInsensitive) AppendToList(index.CaseInsFields, column.FieldName);
        AppendToList(index.MaxIndexedSizes, std::to_string(column.MaxIndexedSize));
    }
    return index;
}

TKESAdvIndexDefs ConvertKESIndexDefsToAdvIndexDefs(const TKESIndexDefs& indexDefs, TSessionID sessionID) {
    TKESAdvIndexDefs result;
    for (const TKESIndexDef& index : indexDefs) {
        if (index.IsVisibleTo(sessionID)) result.Add(ConvertKESIndexDefToAdvIndexDef(index));
    }
    return result;
}

}  // namespace kes
