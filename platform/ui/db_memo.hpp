#pragma once

#include <functional>

#include <QPlainTextEdit>

#include "platform/ui/field_link.hpp"

namespace platform {

/// Shows a memo field of the active record. It is read-only but from AllowTyping to the end of the dataset's edit; what
/// was typed goes into the field when the record is posted.
class TDBMemo : public QPlainTextEdit {
public:
    TDBMemo();

    void Bind(TDataSource& source, std::string fieldName) { FLink.Bind(source, std::move(fieldName)); }

    /// Takes the focus and lets the user type. The dataset must be editing.
    void AllowTyping();
    void SetColor(QColor background);

    /// The focus has gone to another control of the form.
    std::function<void()> OnExit;

private:
    void ShowField();
    void WriteField();
    void focusOutEvent(QFocusEvent* event) override;

    TFieldLink FLink;
};

}  // namespace platform
