#include "platform/ui/field_link.hpp"

#include "platform/dataset/data_set.hpp"

namespace platform {

void TFieldLink::Bind(TDataSource& source, std::string fieldName) {
    FFieldName = std::move(fieldName);
    if (DataSource() == &source) {
        RecordChanged(nullptr);
    } else {
        SetDataSource(&source);
    }
}

TField* TFieldLink::Field() const {
    return Active() ? DataSet()->FindField(FFieldName) : nullptr;
}

std::string TFieldLink::Text() const {
    const TField* field = Field();
    return field ? field->AsString() : std::string();
}

void TFieldLink::RecordChanged(TField* field) {
    if (OnDataChange && (!field || field == Field())) OnDataChange();
}

void TFieldLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
}

void TFieldLink::UpdateData() {
    if (OnUpdateData && Field()) OnUpdateData();
}

}  // namespace platform
