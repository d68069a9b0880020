#pragma once

#include <functional>
#include <string>

#include "platform/dataset/data_source.hpp"

namespace platform {

/// Ties a control to one field of a data source's active record.
class TFieldLink final : public TDataLink {
public:
    void Bind(TDataSource& source, std::string fieldName);

    /// Null while the dataset is closed or has no field of that name.
    TField* Field() const;
    /// The field's value as text; empty without a field.
    std::string Text() const;

    /// The field may have another value, or be gone.
    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    /// The record is about to be posted.
    std::function<void()> OnUpdateData;

private:
    void ActiveChanged() override { RecordChanged(nullptr); }
    void RecordChanged(TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;

    std::string FFieldName;
};

}  // namespace platform
