#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/ui/application.hpp"
#include "tests/support/new_user.hpp"
#include "tests/support/patience.hpp"

namespace test {

/// Runs the message loop until `condition` holds; false if it does not within our patience.
[[nodiscard]] bool WaitFor(const std::function<bool()>& condition);

/// The control of that object name. Raises when there is none.
template <class TControl>
TControl& Find(const QObject& parent, const char* name) {
    if (auto* control = dynamic_cast<TControl*>(parent.findChild<QObject*>(name))) return *control;
    throw std::runtime_error(std::string("No such control: ") + name);
}

/// Shows a form and waits until it is active and its FormShow has run.
void Show(QWidget& form);
/// A click of the mouse, so a disabled control ignores it. What the click has posted runs too.
void Click(QWidget& control);
void Click(const QWidget& form, const char* controlName);
void Press(QWidget& control, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
/// Types in place of all that the edit holds.
void Type(QWidget& edit, const QString& text);

/// The application object of a test.
class TTestApplication {
public:
    /// `qtPlatform` is "offscreen", or "xcb" for windows on the X display of the environment.
    explicit TTestApplication(const char* qtPlatform);

private:
    platform::TTemporaryFolder FRuntimeFolder;
    TScopedVariable FRuntimeVariable{"XDG_RUNTIME_DIR", FRuntimeFolder.Path()};
    TScopedVariable FPlatform;
    std::string FProgramName = "test";
    char* FArguments[2] = {FProgramName.data(), nullptr};
    int FArgumentCount = 1;
    platform::TApplication FApplication{FArgumentCount, FArguments, "Zorvan"};
};

/// The fixture of tests with windows, which are real but on no screen, and belong to a new user. It plays that user in
/// modal windows: a message box is noted and answered, and any other goes to the next handler given to WhenDialogOpens.
class TWindowTest : public testing::Test {
protected:
    TWindowTest();
    ~TWindowTest() override;

    /// Has `handler` deal with the next modal window that is not a message box, once its FormShow has run. It must
    /// close the window or know that it will close. A window without a handler fails the test, as does a handler never
    /// called.
    void WhenDialogOpens(std::function<void(QDialog&)> handler);
    /// The same for a standard dialog that asks for a file or a folder.
    void WhenAskedForPath(const std::filesystem::path& answer);
    /// Leaves the windows of that caption alone: they close themselves, perhaps too soon for a handler to meet them.
    void LetRun(const QString& caption) { FSelfClosingCaption = caption; }

    /// The texts of the message boxes since the last call, with "\n" between lines.
    std::vector<std::string> TakeMessages();
    /// Waits for a message box and returns its text.
    std::string WaitForMessage();

    TNewUser User;
    /// The caption of the last message box.
    std::string MessageCaption;
    /// The answer to a box that offers it.
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    /// The button that Enter would have pressed in the last message box.
    QMessageBox::StandardButton DefaultAnswer = QMessageBox::NoButton;

private:
    /// Sees to the modal window in front, if nobody has yet.
    void Attend();

    TTestApplication FApplication{"offscreen"};
    QTimer FAttendant;
    std::deque<std::function<void(QDialog&)>> FDialogHandlers;
    QString FSelfClosingCaption;
    std::vector<std::string> FMessages;
};

using TMessages = std::vector<std::string>;

}  // namespace test
