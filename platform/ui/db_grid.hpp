#pragma once

#include <string>
#include <vector>

#include <QFrame>
#include <QScrollBar>
#include <QTableWidget>

#include "platform/dataset/data_source.hpp"

namespace platform {

/// A read-only table of a dataset's records in which the active record is the selected row. Keys, the mouse and the
/// scroll bar move the dataset. Only the rows that fit are ever read, so the size of the dataset does not matter.
class TDBGrid : public QFrame, private TDataLink {
public:
    TDBGrid();

    void Bind(TDataSource& source) { SetDataSource(&source); }
    /// Leaves out the fields of these names, in this dataset and in any later one. BLOB fields are always left out.
    void HideColumns(std::vector<std::string> fieldNames);

    /// What is on the screen.
    const QTableWidget& Cells() const { return FCells; }

private:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;

    void ShowRecord(int row);
    void ShowPosition();
    void FitRowsToHeight();
    bool eventFilter(QObject* viewport, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void MoveBy(int distance);

    QTableWidget FCells;
    QScrollBar FScrollBar{Qt::Vertical};
    std::vector<std::string> FHiddenColumns;
    std::vector<const TField*> LColumns;
    /// What is left over of the wheel's turning, for wheels that report less than a step at a time.
    int FWheelAngle = 0;
};

}  // namespace platform
