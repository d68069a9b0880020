#include "engine/components/maintenance/column_copy.hpp"

#include "engine/components/data_set.hpp"
#include "engine/components/engine_error.hpp"
#include "engine/components/field_copy.hpp"

namespace kes {
namespace {

using platform::TField;

/// Null for a field that shows no column of the engine.
TKESDataSet* EngineDataSetOf(const TField& field) {
    return field.FieldKind() == platform::fkData ? dynamic_cast<TKESDataSet*>(&field.DataSet()) : nullptr;
}

std::pair<TKESAdvancedFieldType, int> TypeAndSizeOf(const TKESDataSet& dataSet, const TField& field) {
    const TKESFieldDef& column = dataSet.Handle()->VisibleFieldDefs()[field.FieldNo() - 1];
    return {column.AdvancedFieldType, column.FieldSize};
}

template <class... TErrors>
bool IsOneOf(const std::exception& error) {
    return (dynamic_cast<const TErrors*>(&error) || ...);
}

}  // namespace

TKESColumnCopy::TKESColumnCopy(const TField& source, TField& dest)
    : LSource(&source), LDest(&dest), LSourceDataSet(EngineDataSetOf(source)), LDestDataSet(EngineDataSetOf(dest)) {
    if (!LSourceDataSet || !LDestDataSet ||
        TypeAndSizeOf(*LSourceDataSet, source) != TypeAndSizeOf(*LDestDataSet, dest)) {
        LSourceDataSet = LDestDataSet = nullptr;
    }
}

void TKESColumnCopy::CopyValue() const {
    if (!LSourceDataSet) return CopyDataSetFieldValue(*LSource, *LDest);
    LSourceDataSet->CopyFieldValue(LSource->FieldNo() - 1, TKESFieldAccess::Visible, LDest->FieldNo() - 1,
                                   *LDestDataSet);
}

bool IsFaultOfRecord(const std::exception& error) {
    if (const auto* refusal = dynamic_cast<const EKESEngineError*>(&error)) {
        return refusal->ErrorCode() == TKESRecordError::ConstraintViolated;
    }
    return IsOneOf<platform::EDatabaseError, platform::EConvertError, platform::EInvalidCast, platform::EMathError>(
        error);
}

}  // namespace kes
