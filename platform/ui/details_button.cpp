#include "platform/ui/details_button.hpp"

#include <QLayout>

#include "platform/ui/events.hpp"

namespace platform {
namespace {

constexpr const char* ShowCaption = "Zobrazit podrobnosti";
constexpr const char* HideCaption = "Skrýt podrobnosti";

}  // namespace

TDetailsButton::TDetailsButton() : QPushButton(ShowCaption) {
    // The width of the longer caption, so that the button does not jump.
    setMinimumWidth(QPushButton::sizeHint().width());
}

std::unique_ptr<QWidget> TDetailsButton::Details(std::unique_ptr<QLayout> content) {
    auto panel = std::make_unique<QWidget>();
    content->setContentsMargins({});
    panel->setLayout(content.release());
    panel->hide();
    Connect(*this, &QPushButton::clicked, *panel, [this, &details = *panel] {
        details.setHidden(!details.isHidden());
        setText(details.isHidden() ? ShowCaption : HideCaption);
    });
    return panel;
}

}  // namespace platform
