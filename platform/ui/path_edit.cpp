#include "platform/ui/path_edit.hpp"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/ui/events.hpp"
#include "platform/ui/layout.hpp"

namespace platform {

TPathEdit::TPathEdit() {
    FButton.setText("…");
    FButton.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLayout(Box(QBoxLayout::LeftToRight, LayoutSpacing / 2, FEdit, FButton).release());
    layout()->setContentsMargins({});

    Connect(FButton, &QToolButton::clicked, *this, &TPathEdit::Browse);
    Connect(FEdit, &QLineEdit::textChanged, *this, [this] {
        if (OnChange) OnChange();
    });
}

std::filesystem::path TPathEdit::Path() const {
    return FEdit.text().toStdString();
}

void TPathEdit::Browse() {
    const QString chosen = Choose();
    if (!chosen.isEmpty()) FEdit.setText(chosen);
}

bool TDirectoryEdit::NamesExistingFolder() const {
    return QFileInfo(Path()).isDir();
}

QString TDirectoryEdit::Choose() {
    const QString start =
        NamesExistingFolder() ? Edit().text() : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileDialog::getExistingDirectory(this, {}, start);
}

bool TFilenameEdit::NamesExistingFile() const {
    return QFileInfo(Path()).isFile();
}

QString TFilenameEdit::Choose() {
    const QString start =
        Edit().text().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : Edit().text();
    return QFileDialog::getOpenFileName(this, {}, start, FFilter);
}

}  // namespace platform
