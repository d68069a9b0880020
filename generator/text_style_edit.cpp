#include "generator/text_style_edit.hpp"

#include "platform/ui/events.hpp"
#include "platform/ui/layout.hpp"
#include "platform/ui/qt_text.hpp"

namespace zorvan {

using platform::Grow;
using platform::ToQString;

TTextStyleEdit::TTextStyleEdit(const QString& group, const TTextStyle& initial, platform::TFontDialog::TEffects effects)
    : FFontName(ToQString(initial.FontName)),
      FFontSize(ToQString(initial.FontSize)),
      FFontStyle(ToQString(initial.FontStyle)),
      FColor(ToQString(initial.Color)),
      FFontDialog(effects) {
    FFontName.setObjectName(group + "_font_name");
    FFontSize.setObjectName(group + "_font_size");
    FFontStyle.setObjectName(group + "_font_style");
    FColor.setObjectName(group + "_color");
    setLayout(platform::Row(Grow(FFontName, 4), Grow(FFontSize, 3), Grow(FFontStyle, 3), Grow(FColor, 3)).release());
    layout()->setContentsMargins({});

    for (QLineEdit* field : {&FFontName, &FFontSize, &FFontStyle}) {
        field->setCursor(Qt::PointingHandCursor);
        platform::AfterEvent(*field, QEvent::MouseButtonRelease, [this] { ChooseFont(); });
    }
}

TTextStyle TTextStyleEdit::Style() const {
    return {FColor.text().toStdString(), FFontName.text().toStdString(), FFontSize.text().toStdString(),
            FFontStyle.text().toStdString()};
}

void TTextStyleEdit::ChooseFont() {
    if (!FFontDialog.Execute(*this)) return;
    const QFont& font = FFontDialog.Font();
    // The dialog may add the foundry, "Nimbus Sans [urw]", which means nothing to a browser.
    FFontName.setText(font.family().section(" [", 0, 0));
    FFontSize.setText(QString::number(font.pointSize()));

    // A snippet carries one style; with none or several the field stays as it is.
    if (font.bold() + font.italic() + font.underline() + font.strikeOut() != 1) return;
    if (font.bold()) FFontStyle.setText("Bold");
    if (font.italic()) FFontStyle.setText("Italic");
    if (font.underline()) FFontStyle.setText("Underline");
}

}  // namespace zorvan
