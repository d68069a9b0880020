#include "platform/ui/db_edit.hpp"

#include "platform/base/scope.hpp"
#include "platform/dataset/field.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/qt_text.hpp"

namespace platform {

TDBEdit::TDBEdit() {
    FLink.OnDataChange = [this] { ShowField(); };
    Connect(*this, &QLineEdit::textEdited, *this, &TDBEdit::WriteField);
}

void TDBEdit::ShowField() {
    // Setting the same text again would move the caret.
    if (const QString value = ToQString(FLink.Text()); value != text()) setText(value);
}

void TDBEdit::WriteField() {
    // Beginning an edit reads the record again, which puts the old value back into the control for a moment.
    const std::string typed = text().toStdString();
    const int caret = cursorPosition();
    const TScopeFail restore([this] { ShowField(); });
    if (FLink.Field() && FLink.Edit()) FLink.Field()->SetAsString(typed);
    ShowField();
    setCursorPosition(caret);
}

}  // namespace platform
