#include "platform/ui/db_memo.hpp"

#include "platform/dataset/field.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/qt_text.hpp"

namespace platform {

TDBMemo::TDBMemo() {
    setReadOnly(true);
    setTabChangesFocus(true);
    FLink.OnDataChange = [this] {
        if (!document()->isModified()) ShowField();
    };
    FLink.OnEditingChange = [this] {
        if (FLink.Editing() || isReadOnly()) return;
        setReadOnly(true);
        ShowField();
    };
    FLink.OnUpdateData = [this] { WriteField(); };
}

void TDBMemo::AllowTyping() {
    setReadOnly(false);
    setFocus();
}

void TDBMemo::SetColor(QColor background) {
    QPalette colors = palette();
    colors.setColor(QPalette::Base, background);
    setPalette(colors);
}

void TDBMemo::ShowField() {
    setPlainText(ToQString(FLink.Text()));
}

void TDBMemo::WriteField() {
    if (!document()->isModified()) return;
    // Not toPlainText, which would turn no-break spaces into plain ones.
    QString typed = document()->toRawText();
    typed.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    FLink.Field()->SetAsString(typed.toStdString());
    document()->setModified(false);
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A menu or another window only borrows the focus.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason || reason == Qt::ActiveWindowFocusReason)
        return;
    if (OnExit) RunGuarded(OnExit);
}

}  // namespace platform
