#include "engine/components/dialogs/wait_dialog.hpp"

#include <algorithm>
#include <utility>

#include <QApplication>

namespace kes {

using platform::Column;
using platform::Row;
using platform::Stretch;

TfrmWait::TfrmWait(const std::string& text, bool showAtOnce)
    : TForm("Please Wait...", {.Width = 312, .Height = 118, .StayOnTop = true}), FShowAtOnce(showAtOnce) {
    setWindowModality(Qt::ApplicationModal);
    setCursor(Qt::WaitCursor);
    lMessage.setText(platform::ToQString(text));
    lMessage.setAlignment(Qt::AlignCenter);
    lMessage.setWordWrap(true);
    SetContent(Column(platform::Grow(lMessage), pb, platform::Gap, Row(Stretch, btnCancel, btnBgMode, Stretch)));
    SetDefaultButton(btnCancel);
    SetCancelButton(btnCancel);
    platform::Connect(btnCancel, &QPushButton::clicked, *this, [this] { FTerminated = true; });
    OnClick(btnBgMode, &TfrmWait::btnBgModeClick);

    ShowTimer.setSingleShot(true);
    ShowTimer.setInterval(500);
    platform::Connect(ShowTimer, &QTimer::timeout, *this, &TfrmWait::ShowFormOnTimer);
    if (showAtOnce) {
        show();
    } else {
        ShowTimer.start();
    }
}

TfrmWait::~TfrmWait() {
    hide();
    RestoreApplication();
}

bool TfrmWait::Update(int percentDone) {
    pb.setValue(std::clamp(percentDone, 0, 100));
    if (FShowAtOnce) show();
    // Being modal shields the other windows only while the form is visible.
    if (isVisible()) {
        platform::ProcessMessages();
    } else {
        platform::ProcessPainting();
    }
    return !FTerminated;
}

void TfrmWait::ShowFormOnTimer() {
    if (pb.value() > 50) return;
    btnCancel.setFocus();
    show();
}

void TfrmWait::btnBgModeClick() {
    hide();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized()) continue;
        window->showMinimized();
        window->installEventFilter(this);
        FMinimised.emplace_back(window);
    }
}

void TfrmWait::RestoreApplication() {
    for (const QPointer<QWidget>& window : std::exchange(FMinimised, {})) {
        if (!window) continue;
        window->removeEventFilter(this);
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->activateWindow();
    }
}

bool TfrmWait::eventFilter(QObject* window, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && !static_cast<QWidget*>(window)->isMinimized()) {
        RestoreApplication();
        ShowTimer.start();
    }
    return false;
}

}  // namespace kes
