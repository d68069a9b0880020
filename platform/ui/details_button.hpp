#pragma once

#include <memory>

#include <QPushButton>

namespace platform {

/// The button that shows and hides the details of a form. A form of fixed size grows and shrinks with them.
class TDetailsButton : public QPushButton {
public:
    TDetailsButton();

    /// Makes the panel, at first hidden, that this button shows; the form puts it into its layout.
    std::unique_ptr<QWidget> Details(std::unique_ptr<QLayout> content);
};

}  // namespace platform
