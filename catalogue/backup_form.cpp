#include "catalogue/backup_form.hpp"

#include "catalogue/backup_database.hpp"
#include "platform/base/scope.hpp"
#include "platform/ui/message_box.hpp"

namespace zorvan {
namespace {

using platform::Column;
using platform::Gap;
using platform::Labelled;
using platform::Row;
using platform::Stretch;

auto ShowIn(platform::TProgressBar& bar) {
    return [&bar](std::int64_t done, std::int64_t total) {
        bar.SetProgress(done, total);
        platform::ProcessMessages();
    };
}

}  // namespace

Tfrm_backup::Tfrm_backup(kes::TKESDatabase& database)
    : TForm("Zorvan - Zálohování databáze", {.Width = 460}), LDatabase(database) {
    btn_ok.setEnabled(false);
    SetContent(Column(Labelled("Vyberte kam se má záloha uložit", d_path), Gap,
                      Row(btn_podrobnosti, Stretch, btn_ok, btn_cancel),
                      btn_podrobnosti.Details(Column(Gap, Labelled("Průběh zálohování databáze", pb_add),
                                                     Labelled("Průběh kopmrimace databáze", pb_copy)))));
    SetDefaultButton(btn_ok);
    SetCancelButton(btn_cancel);

    d_path.OnChange = [this] { btn_ok.setEnabled(d_path.NamesExistingFolder()); };
    OnClick(btn_ok, &Tfrm_backup::btn_okClick);
    platform::Connect(btn_cancel, &QPushButton::clicked, *this, &QDialog::reject);
}

void Tfrm_backup::btn_okClick() {
    {
        SetBusy(true);
        const platform::TScopeExit idle([this] { SetBusy(false); });
        BackUpDatabase(LDatabase, d_path.Path(), {.OnCopy = ShowIn(pb_copy), .OnArchive = ShowIn(pb_add)});
        platform::ShowMessage("Hotovo");
    }
    accept();
}

void Tfrm_backup::SetBusy(bool busy) {
    d_path.setDisabled(busy);
    btn_ok.setDisabled(busy);
    btn_cancel.setDisabled(busy);
    pb_add.SetProgress(0, 0);
    pb_copy.SetProgress(0, 0);
    if (!busy) d_path.Edit().setFocus();
}

}  // namespace zorvan
