#pragma once

#include <string>

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>

#include "catalogue/data_module.hpp"
#include "platform/net/ftp_client.hpp"
#include "platform/ui/db_edit.hpp"
#include "platform/ui/form.hpp"

namespace zorvan {

/// What the settings say when another catalogue holds them. Only a catalogue opens the file, and only while its
/// settings are shown or a game is being handed over.
inline constexpr const char* HeldElsewhere =
    "Nastavení FTP teď nelze uložit: má je otevřené jiný spuštěný katalog Zorvan v okně Nastavení FTP. Zavřete tam "
    "to okno a otevřete nastavení znovu.";

/// The FTP settings: edits the access data, tries them on the server, and saves them. The trial connection stays open
/// when the form closes.
class TMainForm : public platform::TForm {
public:
    explicit TMainForm(Tdm& dm);

private:
    void FormShow() override;
    void edtServerClick();
    void btnLoginClick();
    void btnLogoutClick();
    void btn_saveClick();

    void ChangeDir(std::string directory);
    void RefreshListing();
    void UpdateCaption();
    void Log(const std::string& line);

    platform::TDBEdit& edtServer = Add<platform::TDBEdit>("edtServer");
    platform::TDBEdit& edtUser = Add<platform::TDBEdit>("edtUser");
    platform::TDBEdit& edtPassword = Add<platform::TDBEdit>("edtPassword");
    platform::TDBEdit& edtStartDir = Add<platform::TDBEdit>("edtStartDir");
    QCheckBox& cbPassiveMode = Add<QCheckBox>("cbPassiveMode", "Pasívní mód");
    QCheckBox& cbAsciiMode = Add<QCheckBox>("cbAsciiMode", "ASCII mód");
    QPushButton& btnLogin = Add<QPushButton>("btnLogin", "Otestovat");
    QPushButton& btnLogout = Add<QPushButton>("btnLogout", "Odhlásit");
    QPushButton& btn_save = Add<QPushButton>("btn_save", "Uložit nastavení");
    QListWidget& lbList = Add<QListWidget>("lbList");
    QPlainTextEdit& memLog = Add<QPlainTextEdit>("memLog");

    Tdm& LDm;
    platform::TFtpClient clFTP;
};

}  // namespace zorvan
