#pragma once

#include <memory>
#include <utility>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/events.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/qt_text.hpp"

namespace platform {

struct TFormStyle {
    /// The least size at 96 dpi; the form grows where its content needs more.
    int Width = 0;
    int Height = 0;
    bool Resizable = false;
    /// Whether the title bar offers to close the window.
    bool CloseButton = false;
    bool StayOnTop = false;
};

/// A top-level window, centred on the desktop when it is shown. A form declares its controls as members made by Add,
/// arranges them with SetContent and connects their events in its constructor:
///
///     QPushButton& btn_ok = Add<QPushButton>("btn_ok", "OK");
///     ...
///     SetContent(Column(Label("Name"), ed_name, Row(Stretch, btn_ok)));
///     OnClick(btn_ok, &TNameForm::btn_okClick);
///
/// accept(), reject() and close() all close it, if FormCloseQuery agrees.
class TForm : public QDialog {
public:
    TForm(const QString& caption, const TFormStyle& style);
    ~TForm() override;

    /// Shows the form and keeps the other windows from the user until it closes; true if it was closed by accept().
    bool ShowModal();
    /// As ShowModal, with `mainForm` minimised for that time.
    bool ShowModalInPlaceOf(TForm& mainForm);

    void done(int result) override;

protected:
    /// Runs each time the form has been shown, from the message loop and under the default handler.
    virtual void FormShow() {}
    /// Runs under the default handler before the form closes; false or an error keeps it open.
    virtual bool FormCloseQuery(bool /*accepted*/) { return true; }

    /// Makes a control that the form owns. Tests and accessibility tools find it by `name`.
    template <typename TControl, typename... TArguments>
    TControl& Add(const char* name, TArguments&&... arguments) {
        auto control = std::make_unique<TControl>(std::forward<TArguments>(arguments)...);
        TControl& result = *control;
        Adopt(std::move(control), name);
        return result;
    }

    /// Gives the form its layout. The Tab key visits the controls in the order in which they stand there.
    void SetContent(std::unique_ptr<QLayout> content);

    /// Calls a member function of the form when `button` is clicked.
    template <typename TSelf, typename TResult>
    void OnClick(QAbstractButton& button, TResult (TSelf::*handler)()) {
        Connect(button, &QAbstractButton::clicked, static_cast<TSelf&>(*this), handler);
    }

    /// Makes Enter press `button`, unless another button has the focus.
    void SetDefaultButton(QPushButton& button);
    /// Makes Esc press `button`. Without one, Esc does nothing.
    void SetCancelButton(QPushButton& button) { LCancelButton = &button; }

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Adopt(std::unique_ptr<QWidget> control, const char* name);

    TFormStyle FStyle;
    QPushButton* LDefaultButton = nullptr;
    QPushButton* LCancelButton = nullptr;
};

}  // namespace platform
