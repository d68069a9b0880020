#pragma once

#include <QLineEdit>
#include <QWidget>

#include "generator/snippets.hpp"
#include "platform/ui/font_dialog.hpp"

namespace zorvan {

/// The four fields that give one text of the post its look. A click on any of the three font fields opens a font
/// dialog.
class TTextStyleEdit : public QWidget {
public:
    /// The fields are named after `group`: nazev_font_name, nazev_font_size, nazev_font_style, nazev_color.
    TTextStyleEdit(const QString& group, const TTextStyle& initial, platform::TFontDialog::TEffects effects);

    TTextStyle Style() const;

private:
    void ChooseFont();

    QLineEdit FFontName;
    QLineEdit FFontSize;
    QLineEdit FFontStyle;
    QLineEdit FColor;
    platform::TFontDialog FFontDialog;
};

}  // namespace zorvan
