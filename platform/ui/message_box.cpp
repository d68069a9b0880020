#include "platform/ui/message_box.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "platform/base/exception.hpp"
#include "platform/ui/qt_text.hpp"

namespace platform {
namespace {

/// The window that a box belongs over; none if that window is minimised, since the box would be hidden with it.
QWidget* FrontWindow() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = QApplication::activeWindow();
    return window && !window->isMinimized() ? window : nullptr;
}

int RunBox(QMessageBox::Icon icon, std::string_view text, const QString& caption = QApplication::applicationName(),
           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
           QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, caption, ToQString(text).replace("\r\n", "\n").replace('\r', '\n'), buttons, FrontWindow());
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
        box.setEscapeButton(defaultButton);
    }
    // A short text would leave no room for the caption.
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        label->setMinimumWidth(std::clamp(label->sizeHint().width(), 240, 600));
    }
    // Some forms stay on top, and would cover a box that does not.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec();
}

std::function<std::string(const std::exception&)>& ErrorText() {
    static std::function<std::string(const std::exception&)> text;
    return text;
}

}  // namespace

void ShowMessage(std::string_view text) {
    RunBox(QMessageBox::Information, text);
}

void ShowMessageBox(std::string_view text, std::string_view caption) {
    RunBox(QMessageBox::NoIcon, text, ToQString(caption));
}

void ShowWarning(std::string_view text) {
    RunBox(QMessageBox::Warning, text);
}

void ShowError(std::string_view text) {
    RunBox(QMessageBox::Critical, text);
}

void ShowException(const std::exception& error) {
    if (dynamic_cast<const EAbort*>(&error)) return;
    const std::string text = ErrorText() ? ErrorText()(error) : std::string();
    ShowError(text.empty() ? std::string_view(error.what()) : text);
}

void SetErrorText(std::function<std::string(const std::exception&)> text) {
    ErrorText() = std::move(text);
}

bool Confirm(std::string_view text) {
    return RunBox(QMessageBox::Question, text, QApplication::applicationName(), QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool ConfirmLoss(std::string_view text) {
    return RunBox(QMessageBox::Warning, text, QApplication::applicationName(), QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace platform
