#include "platform/ui/font_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>

namespace platform {

bool TFontDialog::Execute(QWidget& parent) {
    QFontDialog dialog(&parent);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The dialog has no options for these two, so its controls are set as a user would set them.
    if (auto* scripts = dialog.findChild<QComboBox*>()) {
        scripts->setCurrentIndex(QFontDatabase::Latin);
        Q_EMIT scripts->activated(QFontDatabase::Latin);
        scripts->setEnabled(false);
    }
    for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) effect->setEnabled(FEffects == TEffects::Offered);

    dialog.setCurrentFont(FFont);
    if (dialog.exec() != QDialog::Accepted) return false;
    FFont = dialog.selectedFont();
    return true;
}

}  // namespace platform
