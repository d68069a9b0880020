#include "platform/ui/db_grid.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>

#include "platform/base/letter_case.hpp"
#include "platform/dataset/data_set.hpp"
#include "platform/ui/events.hpp"
#include "platform/ui/qt_text.hpp"

namespace platform {
namespace {

/// In characters.
constexpr int WidestText = 30;
constexpr int NumberWidth = 6;

bool IsText(const TField& field) {
    return field.Size() > 0;
}

Qt::Alignment AlignmentOf(const TField& field) {
    return Qt::AlignVCenter | (IsText(field) ? Qt::AlignLeft : Qt::AlignRight);
}

}  // namespace

TDBGrid::TDBGrid() {
    setFrameShape(StyledPanel);
    setFocusPolicy(Qt::StrongFocus);

    // The table only draws. What the user does moves the dataset, and the dataset then says what to draw.
    FCells.setFrameShape(NoFrame);
    FCells.setFocusPolicy(Qt::NoFocus);
    FCells.setSelectionBehavior(QAbstractItemView::SelectRows);
    FCells.setSelectionMode(QAbstractItemView::SingleSelection);
    FCells.setAlternatingRowColors(true);
    FCells.setWordWrap(false);
    FCells.setAutoScroll(false);
    FCells.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FCells.verticalHeader()->hide();
    FCells.verticalHeader()->setMinimumSectionSize(0);
    FCells.verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    FCells.horizontalHeader()->setSectionsClickable(false);
    FCells.horizontalHeader()->setHighlightSections(false);
    FCells.viewport()->installEventFilter(this);
    Connect(FScrollBar, &QScrollBar::actionTriggered, *this, [this] {
        if (Active() && !DataSet()->IsEmpty()) DataSet()->SetRecNo(FScrollBar.sliderPosition());
    });

    auto row = std::make_unique<QHBoxLayout>();
    row->setContentsMargins({});
    row->setSpacing(0);
    row->addWidget(&FCells);
    row->addWidget(&FScrollBar);
    setLayout(row.release());
    ShowPosition();
}

void TDBGrid::HideColumns(std::vector<std::string> fieldNames) {
    FHiddenColumns = std::move(fieldNames);
    ActiveChanged();
}

void TDBGrid::ActiveChanged() {
    const auto isShown = [this](const TField* field) {
        const auto namesIt = [field](const std::string& name) { return SameText(name, field->FieldName()); };
        return !field->IsBlob() && std::ranges::none_of(FHiddenColumns, namesIt);
    };
    LColumns.clear();
    if (Active()) std::ranges::copy_if(DataSet()->Fields(), std::back_inserter(LColumns), isShown);

    QStringList titles;
    for (const TField* field : LColumns) titles << ToQString(field->FieldName());
    FCells.setRowCount(0);
    FCells.setColumnCount(static_cast<int>(titles.size()));
    FCells.setHorizontalHeaderLabels(titles);
    for (int column = 0; const TField* field : LColumns) {
        // The first column names the record and gets room for all of its text; other texts share what is left.
        const bool stretches = IsText(*field) && column > 0;
        const int characters = IsText(*field) ? std::min<int>(field->Size(), WidestText) : NumberWidth;
        FCells.horizontalHeaderItem(column)->setTextAlignment(AlignmentOf(*field));
        FCells.horizontalHeader()->setSectionResizeMode(column,
                                                        stretches ? QHeaderView::Stretch : QHeaderView::Interactive);
        FCells.setColumnWidth(column++, characters * fontMetrics().horizontalAdvance('x') + 8);
    }
    RecordChanged(nullptr);
}

void TDBGrid::RecordChanged(TField* /*field*/) {
    FCells.setRowCount(RecordCount());
    for (int row = 0; row < RecordCount(); ++row) ReadRecord(row, [&] { ShowRecord(row); });
    FCells.selectRow(ActiveRecord());
    ShowPosition();
}

void TDBGrid::ShowRecord(int row) {
    for (int column = 0; const TField* field : LColumns) {
        auto cell = std::make_unique<QTableWidgetItem>(ToQString(field->AsString()));
        cell->setTextAlignment(AlignmentOf(*field));
        FCells.setItem(row, column++, cell.release());
    }
}

void TDBGrid::ShowPosition() {
    const bool scrolls = RecordCount() >= BufferCount();
    FScrollBar.setEnabled(scrolls);
    FScrollBar.setRange(1, scrolls ? static_cast<int>(DataSet()->RecordCount()) : 1);
    FScrollBar.setPageStep(BufferCount());
    if (scrolls && !FScrollBar.isSliderDown()) FScrollBar.setValue(static_cast<int>(DataSet()->RecNo()));
}

void TDBGrid::FitRowsToHeight() {
    const int rows = std::max(FCells.viewport()->height() / FCells.verticalHeader()->defaultSectionSize(), 1);
    if (rows == BufferCount()) return;
    SetBufferCount(rows);
    RecordChanged(nullptr);
}

bool TDBGrid::eventFilter(QObject* /*viewport*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            // Later, because showing other columns resizes the viewport while the dataset is still opening.
            QMetaObject::invokeMethod(
                this, [this] { RunGuarded([this] { FitRowsToHeight(); }); }, Qt::QueuedConnection);
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (const int row = FCells.rowAt(static_cast<QMouseEvent*>(event)->position().toPoint().y()); row >= 0) {
                MoveBy(row - ActiveRecord());
            }
            return true;
        case QEvent::Wheel:
            FWheelAngle += static_cast<QWheelEvent*>(event)->angleDelta().y();
            MoveBy(-FWheelAngle / QWheelEvent::DefaultDeltasPerStep);
            FWheelAngle %= QWheelEvent::DefaultDeltasPerStep;
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: return true;
        default: return false;
    }
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (!Active()) return QFrame::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Up: return MoveBy(-1);
        case Qt::Key_Down: return MoveBy(1);
        case Qt::Key_PageUp: return MoveBy(-BufferCount());
        case Qt::Key_PageDown: return MoveBy(BufferCount());
        case Qt::Key_Home: return RunGuarded([this] { DataSet()->First(); });
        case Qt::Key_End: return RunGuarded([this] { DataSet()->Last(); });
        default: return QFrame::keyPressEvent(event);
    }
}

void TDBGrid::MoveBy(int distance) {
    if (Active() && distance != 0) RunGuarded([&] { DataSet()->MoveBy(distance); });
}

}  // namespace platform
