#include "catalogue/ftp_settings_form.hpp"

#include <QFormLayout>

#include "catalogue/ftp_settings.hpp"
#include "platform/base/scope.hpp"
#include "platform/ui/message_box.hpp"

namespace zorvan {
namespace {

using platform::Column;
using platform::Gap;
using platform::Grow;
using platform::Labelled;
using platform::Row;
using platform::ShowMessage;
using platform::Stretch;

constexpr const char* Advice =
    "Doporučení:\r"
    "Vytvořte na vašem FTP adresář \"games\" nebo \"hry\".\r"
    "Zadejte do pole \"Adresář\" cestu k této složce.\r"
    "Pokud chcete nahrávat hry jinam, zadejte cestu k vašemu adresáři, \r"
    "program pak už vytvoří příslušné podsložky sám.\r"
    "HTML tagy pak budou přehlednější.";

}  // namespace

TMainForm::TMainForm(Tdm& dm) : TForm({}, {.Width = 600, .Height = 440}), LDm(dm) {
    auto access = std::make_unique<QFormLayout>();
    const auto addEdit = [&](const char* label, platform::TDBEdit& edit, const char* fieldName) {
        access->addRow(label, &edit);
        edit.Bind(dm.ds_ftp, fieldName);
        platform::AfterEvent(edit, QEvent::MouseButtonPress, [this] { edtServerClick(); });
    };
    addEdit("Server  ", edtServer, ftp_column::Server);
    addEdit("Uživatel ", edtUser, ftp_column::User);
    addEdit("Heslo ", edtPassword, ftp_column::Password);
    addEdit("Adresář ", edtStartDir, ftp_column::Directory);
    edtPassword.setEchoMode(QLineEdit::Password);
    memLog.setReadOnly(true);
    memLog.setTabChangesFocus(true);

    SetContent(Column(std::unique_ptr<QLayout>(std::move(access)),
                      Row(cbPassiveMode, cbAsciiMode, Stretch, btnLogin, btnLogout), Gap,
                      Grow(Row(Grow(Labelled("Složka", lbList), 2), Grow(Labelled("Info", memLog), 3))), Gap,
                      Row(Stretch, btn_save)));
    UpdateCaption();

    OnClick(btnLogin, &TMainForm::btnLoginClick);
    OnClick(btnLogout, &TMainForm::btnLogoutClick);
    OnClick(btn_save, &TMainForm::btn_saveClick);
    clFTP.OnSendCommand = clFTP.OnReceiveResponse = std::bind_front(&TMainForm::Log, this);
}

void TMainForm::FormShow() {
    platform::RunGuarded([this] {
        LDm.OpenFtpDatabase();
        const TFtpSettings settings = LoadFtpSettings();
        cbPassiveMode.setChecked(settings.PassiveMode);
        cbAsciiMode.setChecked(settings.AsciiMode);
    });
    const bool heldElsewhere = LDm.ftp_tab.Active() && LDm.db_ftp.ReadOnly;
    btn_save.setDisabled(heldElsewhere);
    ShowMessage(Advice);
    if (heldElsewhere) ShowMessage(HeldElsewhere);
}

void TMainForm::edtServerClick() {
    // Settings that another catalogue holds are only shown here; the notice of FormShow has said so.
    if (LDm.ftp_tab.Active() && LDm.ftp_tab.CanModify()) LDm.ftp_tab.Edit();
}

void TMainForm::btnLoginClick() {
    if (clFTP.Active()) return ShowMessage("Již jste přihlášen. Prosím odhlašte se.");

    clFTP.Open({.Server = edtServer.text().toStdString(),
                .Port = FtpPort(),
                .UserName = edtUser.text().toStdString(),
                .Password = edtPassword.text().toStdString()},
               {.PassiveMode = cbPassiveMode.isChecked(), .AsciiMode = cbAsciiMode.isChecked()});
    if (edtStartDir.text().isEmpty() && LDm.ftp_tab.Active() && LDm.ftp_tab.CanModify()) {
        LDm.ftp_tab.Edit();
        LDm.ftp_tab.FieldByName(ftp_column::Directory).SetAsString(clFTP.CurrentDir());
    }
    if (edtStartDir.text().startsWith('/')) ChangeDir(edtStartDir.text().toStdString());
    UpdateCaption();
}

void TMainForm::btnLogoutClick() {
    clFTP.Close();
    lbList.clear();
    UpdateCaption();
}

void TMainForm::btn_saveClick() {
    const platform::TScopeExit closing([this] { accept(); });
    // The table first: the registry's entry is what says that there are access data.
    LDm.ftp_tab.Edit();
    LDm.ftp_tab.Post();
    SaveFtpSettings({.GameDir = ExtractLastDirName(edtStartDir.text().toStdString()),
                     .PassiveMode = cbPassiveMode.isChecked(),
                     .AsciiMode = cbAsciiMode.isChecked()});
    ShowMessage("Nastavení bylo uloženo.");
}

void TMainForm::ChangeDir(std::string directory) {
    if (directory.starts_with("//")) directory.erase(0, 1);
    clFTP.ChangeCurrentDir("/");
    clFTP.ChangeCurrentDir(directory);
    RefreshListing();
}

void TMainForm::RefreshListing() {
    lbList.clear();
    QStringList names;
    for (const platform::TFtpEntry& entry : clFTP.DirectoryListing()) {
        names << platform::ToQString((entry.IsDirectory || entry.IsLink ? "/" : "") + entry.Name);
    }
    lbList.addItems(platform::SortedByText(names));
}

void TMainForm::UpdateCaption() {
    setWindowTitle(clFTP.Active() ? "Zorvan - Nastavení FTP : Připojeno" : "Zorvan - Nastavení FTP");
}

void TMainForm::Log(const std::string& line) {
    memLog.appendPlainText(platform::ToQString(line));
}

}  // namespace zorvan
