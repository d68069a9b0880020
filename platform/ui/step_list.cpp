#include "platform/ui/step_list.hpp"

#include <QPainter>
#include <QPolygon>

namespace platform {
namespace {

/// A line through `points` on a square of 16 units, drawn large enough for any screen.
QIcon Mark(const QPolygon& points, const QColor& colour) {
    constexpr int Scale = 4;
    QPixmap picture(16 * Scale, 16 * Scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(Scale, Scale);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(points);
    painter.end();
    return picture;
}

}  // namespace

TStepList::TStepList(int visibleSteps) {
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setIconSize({16, 16});
    setSpacing(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideMiddle);

    // Room for whole steps only, since the list moves a step at a time. The spacing lies around each step.
    AddStep("");
    const int stepHeight = sizeHintForRow(0) + 2 * spacing();
    delete takeItem(0);
    setFixedHeight(visibleSteps * stepHeight + 2 * frameWidth());
}

void TStepList::AddStep(const QString& text) {
    addItem(text);
    // An empty mark keeps the lines aligned.
    item(count() - 1)->setIcon(Mark({}, Qt::transparent));
}

void TStepList::SetCurrentStep(int index) {
    const QIcon tick = Mark(QPolygon({{3, 9}, {6, 12}, {13, 4}}), QColor(0x2e, 0x8b, 0x57));
    const QIcon arrow = Mark(QPolygon({{6, 3}, {11, 8}, {6, 13}}), palette().color(QPalette::Highlight));
    for (int i = 0; i <= index && i < count(); ++i) {
        QFont stepFont = font();
        stepFont.setBold(i == index);
        item(i)->setFont(stepFont);
        item(i)->setIcon(i == index ? arrow : tick);
    }
    // With the steps that follow in sight.
    scrollToItem(item(index), PositionAtCenter);
}

}  // namespace platform
