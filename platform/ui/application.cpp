#include "platform/ui/application.hpp"

#include <map>
#include <string_view>

#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QProxyStyle>

#include "platform/ui/form.hpp"

namespace platform {
namespace {

class TStyle : public QProxyStyle {
public:
    TStyle() : QProxyStyle("Fusion") {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return false;
        return QProxyStyle::styleHint(hint, option, widget, result);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        // A column's title stands as far from the edge as the texts below it.
        return metric == PM_HeaderMargin ? 3 : QProxyStyle::pixelMetric(metric, option, widget);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                           const QWidget* widget) const override {
        const QSize padding = type == CT_PushButton ? QSize(16, 2) : QSize(0, 0);
        return QProxyStyle::sizeFromContents(type, option, contents + padding, widget);
    }
};

/// The file dialogs call a folder "Folder": the Czech translations of Qt lack these texts.
class TFileTypeTexts : public QTranslator {
public:
    QString translate(const char* context, const char* text, const char*, int) const override {
        static const std::map<std::string_view, const char*> Czech = {
            {"Folder", "Složka"}, {"Drive", "Jednotka"}, {"Shortcut", "Zástupce"}, {"Unknown", "Neznámý"}};
        const auto found = std::string_view(context) == "QAbstractFileIconProvider" ? Czech.find(text) : Czech.end();
        return found == Czech.end() ? QString() : QString::fromUtf8(found->second);
    }

    bool isEmpty() const override { return false; }
};

QPalette LightPalette() {
    const QColor ink(0x20, 0x26, 0x2e);
    const QColor faint(0x98, 0x9f, 0xa8);
    const QColor window(0xf3, 0xf5, 0xf8);

    QPalette palette(QColor(0xf6, 0xf7, 0xf9), window);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf9, 0xfc));
    palette.setColor(QPalette::Highlight, QColor(0x3a, 0x76, 0xb8));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, faint);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, ink);
        palette.setColor(QPalette::Disabled, role, faint);
    }
    return palette;
}

}  // namespace

TApplication::TApplication(int& argc, char** argv, const QString& title) : QApplication(argc, argv) {
    setApplicationName(title);
    setStyle(std::make_unique<TStyle>().release());
    setPalette(LightPalette());
    // Only the main form ends the program; a form may well be the only visible one when it closes.
    setQuitOnLastWindowClosed(false);

    QLocale::setDefault(QLocale(QLocale::Czech));
    if (FTranslator.load("qtbase_cs", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(&FTranslator);
    }
    FGaps = std::make_unique<TFileTypeTexts>();
    installTranslator(FGaps.get());
}

int TApplication::Run(TForm& mainForm) {
    connect(&mainForm, &QDialog::finished, this, [] { exit(0); });
    mainForm.show();
    return exec();
}

}  // namespace platform
