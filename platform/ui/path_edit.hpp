#pragma once

#include <filesystem>
#include <functional>

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace platform {

/// An edit for a path, with a button that opens a dialog to choose it.
class TPathEdit : public QWidget {
public:
    std::filesystem::path Path() const;
    QLineEdit& Edit() { return FEdit; }

    /// Opens the dialog; what the user chooses there becomes the text.
    void Browse();

    /// Raised on every change of the text.
    std::function<void()> OnChange;

protected:
    TPathEdit();

    /// Shows the dialog; empty when it is cancelled.
    virtual QString Choose() = 0;

private:
    QLineEdit FEdit;
    QToolButton FButton;
};

/// Chooses a folder, starting at the desktop, or at home where there is no desktop folder.
class TDirectoryEdit : public TPathEdit {
public:
    bool NamesExistingFolder() const;

private:
    QString Choose() override;
};

/// Chooses an existing file, starting at the file that the edit names, or else at StartFolder.
class TFilenameEdit : public TPathEdit {
public:
    /// `filter` is a description followed by the patterns in parentheses: "Text (*.txt)".
    explicit TFilenameEdit(QString filter) : FFilter(std::move(filter)) {}

    bool NamesExistingFile() const;

    /// Asked each time the dialog opens with the edit empty. Without it, or when it names no folder, the dialog starts
    /// at home.
    std::function<std::filesystem::path()> StartFolder;

private:
    QString Choose() override;

    QString FFilter;
};

}  // namespace platform
