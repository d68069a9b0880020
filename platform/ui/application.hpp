#pragma once

#include <memory>

#include <QApplication>
#include <QTranslator>

namespace platform {

class TForm;

/// The application object of a program with windows. It gives them their look and makes the standard dialogs Czech.
class TApplication : public QApplication {
public:
    /// `title` is the caption of plain message boxes.
    TApplication(int& argc, char** argv, const QString& title);

    /// Shows the main form and runs the message loop until that form closes. Returns the program's exit status.
    int Run(TForm& mainForm);

private:
    QTranslator FTranslator;
    /// Czech for the few texts of the standard dialogs that FTranslator leaves in English.
    std::unique_ptr<QTranslator> FGaps;
};

}  // namespace platform
