#include "platform/ui/layout.hpp"

#include <QGroupBox>
#include <QLabel>

namespace platform {

void TLayoutItem::AddTo(QBoxLayout& box) && {
    if (LControl) {
        box.addWidget(LControl, FStretch);
    } else if (FWidget) {
        box.addWidget(FWidget.release(), FStretch);
    } else if (FLayout) {
        box.addLayout(FLayout.release(), FStretch);
    } else if (FStretch > 0) {
        box.addStretch(FStretch);
    } else {
        box.addSpacing(LayoutSpacing);
    }
}

TLayoutItem Grow(TLayoutItem item, int share) {
    item.FStretch = share;
    return item;
}

std::unique_ptr<QWidget> Label(const QString& text) {
    auto label = std::make_unique<QLabel>(text);
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return label;
}

std::unique_ptr<QLayout> Labelled(const QString& text, TLayoutItem item) {
    return Box(QBoxLayout::TopToBottom, LayoutSpacing / 2, Label(text), std::move(item));
}

std::unique_ptr<QWidget> Group(const QString& title, std::unique_ptr<QLayout> content) {
    auto group = std::make_unique<QGroupBox>(title);
    group->setLayout(content.release());
    return group;
}

void SetBold(QWidget& widget) {
    QFont font = widget.font();
    font.setBold(true);
    widget.setFont(font);
}

}  // namespace platform
