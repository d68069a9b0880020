#include "platform/ui/form.hpp"

#include <vector>

#include <QKeyEvent>
#include <QScreen>

namespace platform {
namespace {

constexpr int FormMargin = 14;

Qt::WindowFlags WindowFlags(const TFormStyle& style) {
    // Not Qt::Dialog: the window manager would minimise such a window together with the main form.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint;
    flags.setFlag(Qt::WindowCloseButtonHint, style.CloseButton);
    flags.setFlag(Qt::WindowSystemMenuHint, style.CloseButton);
    flags.setFlag(Qt::WindowStaysOnTopHint, style.StayOnTop);
    return flags;
}

/// Adds the controls of `layout` and of all that is nested in it to `order`.
void CollectControls(const QLayout& layout, std::vector<QWidget*>& order) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        QWidget* widget = item->widget();
        if (widget && (widget->focusPolicy() & Qt::TabFocus)) {
            order.push_back(widget);
        } else if (const QLayout* inner = widget ? widget->layout() : item->layout()) {
            CollectControls(*inner, order);
        }
    }
}

}  // namespace

TForm::TForm(const QString& caption, const TFormStyle& style) : FStyle(style) {
    setWindowFlags(WindowFlags(style));
    setWindowTitle(caption);
}

TForm::~TForm() {
    // The controls outlive the derived form, and some raise signals while they are destroyed.
    for (const QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

bool TForm::ShowModal() {
    return exec() == Accepted;
}

bool TForm::ShowModalInPlaceOf(TForm& mainForm) {
    mainForm.showMinimized();
    const bool accepted = ShowModal();
    if (mainForm.isVisible()) {
        mainForm.showNormal();
        mainForm.activateWindow();
    }
    return accepted;
}

void TForm::done(int result) {
    bool mayClose = false;
    RunGuarded([&] { mayClose = FormCloseQuery(result == Accepted); });
    if (mayClose) QDialog::done(result);
}

void TForm::SetContent(std::unique_ptr<QLayout> content) {
    content->setContentsMargins(FormMargin, FormMargin, FormMargin, FormMargin);

    // A strut in each direction holds the least size, and leaves the layout free to ask for more.
    auto frame = std::make_unique<QGridLayout>();
    frame->setContentsMargins({});
    frame->setColumnMinimumWidth(0, FStyle.Width);
    frame->setRowMinimumHeight(0, FStyle.Height);
    frame->addLayout(content.release(), 0, 0);
    if (!FStyle.Resizable) frame->setSizeConstraint(QLayout::SetFixedSize);
    setLayout(frame.release());

    std::vector<QWidget*> order;
    CollectControls(*layout(), order);
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    if (!order.empty()) order.front()->setFocus();
}

void TForm::SetDefaultButton(QPushButton& button) {
    LDefaultButton = &button;
    button.setDefault(true);
}

void TForm::showEvent(QShowEvent* event) {
    if (event->spontaneous()) return;  // Only back from being minimised.
    move(screen()->availableGeometry().center() - rect().center());
    QMetaObject::invokeMethod(
        this, [this] { RunGuarded([this] { FormShow(); }); }, Qt::QueuedConnection);
}

void TForm::keyPressEvent(QKeyEvent* event) {
    QPushButton* button = nullptr;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        button = qobject_cast<QPushButton*>(focusWidget());
        if (!button) button = LDefaultButton;
    } else if (event->key() == Qt::Key_Escape) {
        button = LCancelButton;
    }
    if (button) button->click();
    event->setAccepted(button != nullptr);
}

void TForm::Adopt(std::unique_ptr<QWidget> control, const char* name) {
    control->setObjectName(name);
    if (auto* button = qobject_cast<QPushButton*>(control.get())) button->setAutoDefault(false);
    // Labels show names from files and records, which must not be taken for markup.
    if (auto* label = qobject_cast<QLabel*>(control.get())) label->setTextFormat(Qt::PlainText);
    control.release()->setParent(this);
}

}  // namespace platform
