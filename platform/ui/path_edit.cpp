#include "platform/ui/path_edit.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/ui/events.hpp"
#include "platform/ui/layout.hpp"

namespace platform {
namespace {

/// The dialogs would take a folder that does not exist for the name of a file in its parent.
QString ExistingFolderOr(const QString& folder, const QString& otherwise) {
    return QFileInfo(folder).isDir() ? folder : otherwise;
}

}  // namespace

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
        NamesExistingFolder()
            ? Edit().text()
            : ExistingFolderOr(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), QDir::homePath());
    return QFileDialog::getExistingDirectory(this, {}, start);
}

bool TFilenameEdit::NamesExistingFile() const {
    return QFileInfo(Path()).isFile();
}

QString TFilenameEdit::Choose() {
    QString start = Edit().text();
    if (start.isEmpty())
        start = ExistingFolderOr(StartFolder ? QString::fromStdString(StartFolder().string()) : QString(),
                                 QDir::homePath());
    return QFileDialog::getOpenFileName(this, {}, start, FFilter);
}

}  // namespace platform
