#pragma once

#include <memory>
#include <utility>

#include <QBoxLayout>
#include <QWidget>

namespace platform {

/// Empty room in a row or a column, which takes up what the other items leave.
inline constexpr struct TStretch {
} Stretch;

/// Some more room than usual between two items.
inline constexpr struct TGap {
} Gap;

/// One item of a row or a column: a control that its form owns, a nameless widget, a nested layout, or empty room.
class TLayoutItem {
public:
    TLayoutItem(QWidget& control) : LControl(&control) {}
    TLayoutItem(std::unique_ptr<QWidget> widget) : FWidget(std::move(widget)) {}
    TLayoutItem(std::unique_ptr<QLayout> layout) : FLayout(std::move(layout)) {}
    TLayoutItem(TStretch) : FStretch(1) {}
    TLayoutItem(TGap) {}

    /// Hands the item over to `box`.
    void AddTo(QBoxLayout& box) &&;

    friend TLayoutItem Grow(TLayoutItem item, int share);

private:
    QWidget* LControl = nullptr;
    std::unique_ptr<QWidget> FWidget;
    std::unique_ptr<QLayout> FLayout;
    int FStretch = 0;
};

/// Lets `item` take up the spare room of its row or column; several such items divide it by their shares.
TLayoutItem Grow(TLayoutItem item, int share = 1);

template <typename... TItems>
std::unique_ptr<QLayout> Box(QBoxLayout::Direction direction, int spacing, TItems&&... items) {
    auto box = std::make_unique<QBoxLayout>(direction);
    box->setSpacing(spacing);
    (TLayoutItem(std::forward<TItems>(items)).AddTo(*box), ...);
    return box;
}

inline constexpr int LayoutSpacing = 8;

/// The items side by side.
template <typename... TItems>
std::unique_ptr<QLayout> Row(TItems&&... items) {
    return Box(QBoxLayout::LeftToRight, LayoutSpacing, std::forward<TItems>(items)...);
}

/// The items one below the other.
template <typename... TItems>
std::unique_ptr<QLayout> Column(TItems&&... items) {
    return Box(QBoxLayout::TopToBottom, LayoutSpacing, std::forward<TItems>(items)...);
}

/// A label whose text never changes.
std::unique_ptr<QWidget> Label(const QString& text);

/// `item` with a label close above it.
std::unique_ptr<QLayout> Labelled(const QString& text, TLayoutItem item);

/// A titled frame around `content`. The radio buttons in it exclude each other.
std::unique_ptr<QWidget> Group(const QString& title, std::unique_ptr<QLayout> content);

void SetBold(QWidget& widget);

}  // namespace platform
