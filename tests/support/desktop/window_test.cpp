#include "tests/support/desktop/window_test.hpp"

#include <utility>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace test {
namespace {

constexpr const char* AttendedProperty = "attendedByTest";

/// Offscreen windows complain of each thing that they cannot do.
void PrintUnlessExpected(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (!message.startsWith("This plugin does not support")) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, static_cast<int>(std::chrono::milliseconds(Patience).count()));
}

void Show(QWidget& form) {
    form.show();
    form.activateWindow();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(WaitFor([&] {
        form.activateWindow();
        return form.isActiveWindow() || !form.isVisible();
    }));
}

void Click(QWidget& control) {
    // Near the left edge, where a radio button and a check box have their mark.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(std::min(8, control.width() / 2), control.height() / 2));
    QCoreApplication::sendPostedEvents();
}

void Click(const QWidget& form, const char* controlName) {
    Click(Find<QWidget>(form, controlName));
}

void Press(QWidget& control, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&control, key, modifiers);
    QCoreApplication::sendPostedEvents();
}

void Type(QWidget& edit, const QString& text) {
    edit.setFocus();
    Press(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) Press(edit, Qt::Key_Delete);
    // QTest::keyClicks knows no Czech letters.
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, &edit, c == '\n' ? Qt::Key_Return : Qt::Key_unknown, QString(c), {});
    }
}

TTestApplication::TTestApplication(const char* qtPlatform) : FPlatform("QT_QPA_PLATFORM", qtPlatform) {
    qInstallMessageHandler(PrintUnlessExpected);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

TWindowTest::TWindowTest() {
    // Queued, because a timer does not fire while its own handler runs, and a dialog may open the next one.
    QObject::connect(
        &FAttendant, &QTimer::timeout, &FAttendant, [this] { Attend(); }, Qt::QueuedConnection);
    FAttendant.start(5);
}

TWindowTest::~TWindowTest() {
    EXPECT_TRUE(FDialogHandlers.empty()) << "an expected dialog has not opened";
}

void TWindowTest::WhenDialogOpens(std::function<void(QDialog&)> handler) {
    FDialogHandlers.push_back(std::move(handler));
}

void TWindowTest::WhenAskedForPath(const std::filesystem::path& answer) {
    WhenDialogOpens([answer](QDialog& dialog) {
        Find<QLineEdit>(dialog, "fileNameEdit").setText(answer.c_str());
        dialog.accept();
    });
}

std::vector<std::string> TWindowTest::TakeMessages() {
    return std::exchange(FMessages, {});
}

std::string TWindowTest::WaitForMessage() {
    if (!WaitFor([this] { return !FMessages.empty(); })) return "(no message)";
    std::string message = FMessages.front();
    FMessages.erase(FMessages.begin());
    return message;
}

void TWindowTest::Attend() {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->property(AttendedProperty).toBool()) return;

    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        FMessages.push_back(box->text().toStdString());
        MessageCaption = box->windowTitle().toStdString();
        DefaultAnswer = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        (box->button(Answer) ? box->button(Answer) : box->buttons().front())->click();
    } else if (!FSelfClosingCaption.isEmpty() && dialog->windowTitle() == FSelfClosingCaption) {
        return;
    } else if (FDialogHandlers.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << dialog->windowTitle().toStdString();
        dialog->setProperty(AttendedProperty, true);
        dialog->reject();
    } else {
        dialog->setProperty(AttendedProperty, true);
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [dialog] { dialog->setProperty(AttendedProperty, false); });
        const auto handler = std::move(FDialogHandlers.front());
        FDialogHandlers.pop_front();
        handler(*dialog);
    }
}

}  // namespace test
