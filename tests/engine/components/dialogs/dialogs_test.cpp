#include "engine/components/dialogs/dialogs.hpp"

#include <QLineEdit>
#include <QProgressBar>

#include "platform/base/exception.hpp"
#include "platform/ui/form.hpp"
#include "tests/support/desktop/virtual_desktop.hpp"
#include "tests/support/desktop/window_test.hpp"

namespace kes {
namespace {

using std::chrono::steady_clock;

constexpr const char* WaitCaption = "Please Wait...";

/// A program's window, in which every key would be a command.
class TMainForm : public platform::TForm {
public:
    TMainForm() : TForm("Main", {.Width = 600, .Height = 400}) { SetContent(platform::Column(Edit)); }

    QLineEdit& Edit = Add<QLineEdit>("Edit");
};

/// Real windows under a window manager, driven by real keys.
class DialogsOnScreen : public testing::Test {
protected:
    DialogsOnScreen() { test::Show(Main); }

    /// Plays an operation that stands at `percent` until `condition` holds. Only its reports let the windows react.
    testing::AssertionResult ReportUntil(int percent, const std::function<bool()>& condition) {
        const auto reportAndLook = [&] {
            Continues = Progress->Update(percent);
            return condition();
        };
        if (test::Eventually(reportAndLook)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the active window is " << Desktop.ActiveCaption();
    }

    testing::AssertionResult ReportUntilActive(int percent, const std::string& caption) {
        return ReportUntil(percent, [&] { return Desktop.ActiveCaption() == caption; });
    }

    /// Reports for longer than the dialog waits, and tells whether it has appeared.
    bool AppearsAt(int percent) {
        const auto end = steady_clock::now() + std::chrono::milliseconds(700);
        ReportUntil(percent, [&] { return steady_clock::now() > end; });
        return QApplication::activeModalWidget() != nullptr;
    }

    void GoToBackground() {
        ASSERT_TRUE(ReportUntilActive(10, WaitCaption));
        Desktop.Press("Tab space");
        ASSERT_TRUE(ReportUntil(10, [&] { return !Desktop.IsShowing("Main") && !Desktop.IsShowing(WaitCaption); }));
        EXPECT_FALSE(AppearsAt(20));
        EXPECT_TRUE(Continues);
    }

    bool EndsWithMainActive() {
        Progress.reset();
        return test::WaitFor([&] { return Desktop.ActiveCaption() == "Main" && Main.isActiveWindow(); });
    }

    std::optional<std::string> AskPassword(const std::string& keys) {
        platform::PostToUiThread([&] {
            EXPECT_TRUE(test::WaitFor([&] { return Desktop.ActiveCaption() == "Database authentication"; }));
            const auto& edit = test::Find<QLineEdit>(*QApplication::activeModalWidget(), "Pass");
            Desktop.Type("tajne");
            EXPECT_TRUE(test::WaitFor([&] { return edit.displayText() == "*****"; }));
            Desktop.Press(keys);
        });
        return UserInterface().AskPassword("");
    }

    test::TNewUser User;
    test::TVirtualDesktop Desktop;
    test::TTestApplication Application{"xcb"};
    TMainForm Main;
    TKESDialogs Dialogs;
    std::unique_ptr<TKESProgress> Progress;
    bool Continues = true;
};

TEST_F(DialogsOnScreen, ShowASlowOperationAfterHalfASecondAndLetItBeAborted) {
    for (const char* key : {"Escape", "Return"}) {
        const auto start = steady_clock::now();
        Progress = UserInterface().BeginProgress("Copying", false);
        ASSERT_TRUE(ReportUntilActive(50, WaitCaption));
        EXPECT_GT(steady_clock::now() - start, std::chrono::milliseconds(450));
        EXPECT_TRUE(Continues);
        const QWidget& dialog = *QApplication::activeModalWidget();
        EXPECT_EQ(test::Find<QLabel>(dialog, "lMessage").text().toStdString(), "Copying");
        EXPECT_EQ(test::Find<QProgressBar>(dialog, "pb").value(), 50);

        Desktop.Press(key);
        EXPECT_TRUE(ReportUntil(60, [&] { return !Continues; }));
        EXPECT_TRUE(EndsWithMainActive());
    }
}

TEST_F(DialogsOnScreen, HideAQuickOperationButHoldBackTheUsersKeys) {
    Progress = UserInterface().BeginProgress("Copying", false);
    Desktop.Type("x");
    EXPECT_FALSE(AppearsAt(51));
    EXPECT_TRUE(Main.Edit.text().isEmpty());
    Progress.reset();
    EXPECT_TRUE(test::WaitFor([&] { return Main.Edit.text() == "x"; }));
}

TEST_F(DialogsOnScreen, ShowARepairHoweverFarItIs) {
    Progress = UserInterface().BeginProgress("Repairing", true);
    EXPECT_TRUE(ReportUntilActive(90, WaitCaption));
    EXPECT_TRUE(EndsWithMainActive());
}

TEST_F(DialogsOnScreen, ComeBackFromTheBackgroundOnlyInTheFirstHalf) {
    Progress = UserInterface().BeginProgress("Copying", false);
    GoToBackground();
    Desktop.Restore("Main");
    GoToBackground();
    Desktop.Restore("Main");
    ASSERT_TRUE(ReportUntil(70, [&] { return !Main.isMinimized(); }));
    EXPECT_FALSE(AppearsAt(70));
}

TEST_F(DialogsOnScreen, RestoreTheApplicationWhenTheOperationEndsInTheBackground) {
    Progress = UserInterface().BeginProgress("Copying", false);
    GoToBackground();
    EXPECT_TRUE(EndsWithMainActive());
}

TEST_F(DialogsOnScreen, AskForAPasswordWithAnEmptyEditEachTime) {
    EXPECT_EQ(AskPassword("Return"), "tajne");
    EXPECT_EQ(AskPassword("Tab Tab Return"), std::nullopt);
}

using MessageDialogs = test::TWindowTest;

TEST_F(MessageDialogs, CarryTheEnginesQuestionsAndErrors) {
    const TKESDialogs dialogs;
    EXPECT_TRUE(UserInterface().Confirm("Repair?"));
    UserInterface().Notify(TKESMessageKind::Warning, "Old format");
    UserInterface().ReportException(platform::EException("Filter failed"));
    UserInterface().ReportException(platform::EAbort());
    EXPECT_EQ(TakeMessages(), (test::TMessages{"Repair?", "Old format", "Filter failed"}));
}

}  // namespace
}  // namespace kes
