#include "platform/ui/form.hpp"

#include <QDir>
#include <QFileIconProvider>
#include <QLineEdit>

#include "platform/base/exception.hpp"
#include "platform/ui/message_box.hpp"
#include "tests/support/desktop/window_test.hpp"

namespace platform {
namespace {

using test::Press;
using test::TMessages;

class TSampleForm : public TForm {
public:
    TSampleForm() : TForm("Sample", {.Width = 400}) {
        SetContent(Column(Group("Name", Row(Edit)), Row(Ok, Cancel, Fail)));
        SetDefaultButton(Ok);
        SetCancelButton(Cancel);
        OnClick(Ok, &QDialog::accept);
        OnClick(Cancel, &QDialog::reject);
        Connect(Fail, &QPushButton::clicked, *this, [] { throw EException("<b>first</b>\rsecond\r\nthird"); });
    }

    bool FormCloseQuery(bool accepted) override { return !accepted || !Edit.text().isEmpty(); }

    QPushButton& Fail = Add<QPushButton>("Fail", "Fail");
    QPushButton& Cancel = Add<QPushButton>("Cancel", "Cancel");
    QPushButton& Ok = Add<QPushButton>("Ok", "OK");
    QLineEdit& Edit = Add<QLineEdit>("Edit");
};

using Form = test::TWindowTest;

TEST_F(Form, ShowsAnErrorOfAHandlerAndGoesOn) {
    TSampleForm form;
    test::Show(form);
    test::Click(form.Fail);
    RunGuarded([] { throw EAbort(); });
    EXPECT_EQ(TakeMessages(), TMessages{"<b>first</b>\nsecond\nthird"});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Form, TabsThroughItsControlsAsTheyAreLaidOut) {
    TSampleForm form;
    test::Show(form);
    for (const char* name : {"Edit", "Ok", "Cancel", "Fail", "Edit"}) {
        EXPECT_EQ(form.focusWidget()->objectName().toStdString(), name);
        Press(*form.focusWidget(), Qt::Key_Tab);
    }
}

TEST_F(Form, TakesThePlaceOfTheMainFormUntilItMayClose) {
    TSampleForm main, form;
    test::Show(main);
    WhenDialogOpens([&](QDialog&) {
        EXPECT_TRUE(main.isMinimized());
        Press(form.Edit, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        test::Type(form.Edit, "Příliš");
        Press(form.Edit, Qt::Key_Return);
    });
    EXPECT_TRUE(form.ShowModalInPlaceOf(main));
    EXPECT_FALSE(main.isMinimized());

    WhenDialogOpens([&](QDialog&) { Press(form.Edit, Qt::Key_Escape); });
    EXPECT_FALSE(form.ShowModal());
}

TEST_F(Form, AsksWithCzechButtons) {
    EXPECT_EQ(QMessageBox({}, "", "", QMessageBox::Cancel).buttons().front()->text().toStdString(), "Zrušit");
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())).toStdString(), "Složka");
    EXPECT_TRUE(Confirm("?"));
    Answer = QMessageBox::No;
    EXPECT_FALSE(Confirm("?"));
}

}  // namespace
}  // namespace platform
