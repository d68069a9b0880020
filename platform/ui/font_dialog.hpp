#pragma once

#include <QFont>

class QWidget;

namespace platform {

/// Lets the user choose among the fonts that have Latin letters, and remembers the choice for the next time.
class TFontDialog {
public:
    enum class TEffects : bool { Withheld, Offered };

    /// The effects are underlining and striking out.
    explicit TFontDialog(TEffects effects) : FEffects(effects) {}

    /// False when the dialog was cancelled.
    bool Execute(QWidget& parent);
    const QFont& Font() const { return FFont; }

private:
    TEffects FEffects;
    QFont FFont;
};

}  // namespace platform
