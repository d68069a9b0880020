#include "engine/components/dialogs/password_dialog.hpp"

#include <QLineEdit>

#include "platform/ui/form.hpp"

namespace kes {
namespace {

using platform::Column;
using platform::Label;
using platform::Row;
using platform::Stretch;

class TKESPassDialog : public platform::TForm {
public:
    explicit TKESPassDialog(const std::string& name)
        : TForm("Database authentication", {.Width = 320, .CloseButton = true}) {
        lbName.setText(platform::ToQString(name));
        lbName.setAlignment(Qt::AlignCenter);
        lbName.setHidden(name.empty());
        Pass.setEchoMode(QLineEdit::Password);
        SetContent(Column(lbName, Row(Label("Password:"), Pass), platform::Gap, Row(Stretch, cbOk, cbCancel)));
        SetDefaultButton(cbOk);
        SetCancelButton(cbCancel);
        OnClick(cbOk, &QDialog::accept);
        OnClick(cbCancel, &QDialog::reject);
    }

    std::string Password() const { return Pass.text().toStdString(); }

private:
    QLabel& lbName = Add<QLabel>("lbName");
    QLineEdit& Pass = Add<QLineEdit>("Pass");
    QPushButton& cbOk = Add<QPushButton>("cbOk", "OK");
    QPushButton& cbCancel = Add<QPushButton>("cbCancel", "Cancel");
};

}  // namespace

std::optional<std::string> ShowPasswordDialog(const std::string& name) {
    TKESPassDialog dialog(name);
    if (!dialog.ShowModal()) return std::nullopt;
    return dialog.Password();
}

}  // namespace kes
