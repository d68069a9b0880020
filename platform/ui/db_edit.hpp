#pragma once

#include <QLineEdit>

#include "platform/ui/field_link.hpp"

namespace platform {

/// Shows a text field of the active record. What the user types goes into the field at once, beginning an edit if the
/// data source allows that.
class TDBEdit : public QLineEdit {
public:
    TDBEdit();

    void Bind(TDataSource& source, std::string fieldName) { FLink.Bind(source, std::move(fieldName)); }

private:
    void ShowField();
    void WriteField();

    TFieldLink FLink;
};

}  // namespace platform
