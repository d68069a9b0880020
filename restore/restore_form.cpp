#include "restore/restore_form.hpp"

#include "platform/ui/message_box.hpp"
#include "restore/restore_database.hpp"
#include "suite/settings.hpp"

namespace zorvan {

using platform::Column;
using platform::Label;
using platform::Labelled;
using platform::Row;
using platform::Stretch;

Tfrm_restore::Tfrm_restore(TProgramStarter startProgram)
    : TForm("Zorvan - obnovení databáze", {.Width = 460}), FStartProgram(std::move(startProgram)) {
    fed.Edit().setMaxLength(255);
    btn_ok.setEnabled(false);
    SetContent(Column(Labelled("Vyberte umístění zálohované databáze", fed), platform::Gap,
                      Row(btn_podrobnosti, Stretch, btn_ok, btn_Close),
                      btn_podrobnosti.Details(
                          Column(platform::Gap, Row(Label("Průběh obnovy databáze: "), Stretch, Label1), pb_add))));
    SetDefaultButton(btn_ok);
    SetCancelButton(btn_Close);

    fed.OnChange = [this] { btn_ok.setEnabled(fed.NamesExistingFile()); };
    fed.StartFolder = [] {
        const auto settings = LoadDatabaseSettings();
        return settings ? settings->LastBackup.parent_path() : std::filesystem::path();
    };
    // The dialog opens from the field's button alone, so that a path can be typed or corrected in the field.
    OnClick(btn_ok, &Tfrm_restore::btn_okClick);
    OnClick(btn_Close, &Tfrm_restore::btn_CloseClick);
}

void Tfrm_restore::btn_okClick() {
    RestoreProgress(0, 0);
    try {
        RestoreDatabase(fed.Path(), std::bind_front(&Tfrm_restore::RestoreProgress, this));
    } catch (const std::exception&) {
        FWasRefused = true;
        throw;
    }
    platform::ShowMessage("Databáze byla obnovena.\rNyní spustím hlavní program.");
    FStartProgram(TProgram::Catalogue);
    close();
}

// The catalogue ended itself to make room for the restore, and said that it would start again after it.
void Tfrm_restore::btn_CloseClick() {
    if (FWasRefused) FStartProgram(TProgram::Catalogue);
    close();
}

void Tfrm_restore::RestoreProgress(std::int64_t done, std::int64_t total) {
    pb_add.SetProgress(done, total);
    Label1.setText(QString::number(done / 1000) + "  KB");
    platform::ProcessPainting();
}

}  // namespace zorvan
