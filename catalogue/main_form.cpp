#include "catalogue/main_form.hpp"

#include <QDir>
#include <QFileDialog>

#include "catalogue/database_messages.hpp"
#include "catalogue/game_table.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/system/file.hpp"
#include "platform/system/folders.hpp"
#include "platform/ui/message_box.hpp"
#include "platform/ui/picture.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {

using platform::ToQString;

Tfrm_main::Tfrm_main(Tdm& dm, TProgramStarter startProgram)
    : TForm("Zorvan- databáze her", {.Resizable = true, .CloseButton = true}),
      LDm(dm),
      FStartProgram(std::move(startProgram)) {
    BuildMenus();
    ArrangeControls();
    ConnectControls();

    grid.HideColumns({column::Url});
    grid.Bind(dm.ds);
    mem_popis.Bind(dm.ds, column::Description);
    mem_instrukce.Bind(dm.ds, column::Instructions);
    ShowChosenPreview();
    ShowArchiveStatus();
    FRecordLink.OnDataChange = [this] { ShowArchiveStatus(); };
    FRecordLink.Bind(dm.ds, column::ArchiveName);
    dm.tab.BeforeClose = [this](platform::TDataSet&) { PostPendingEdit(); };
    // The backup and the row commands close the table as they close the database, and an open can fail.
    dm.tab.AfterOpen = [this](platform::TDataSet&) { lbSelectedTable.setText(ToQString(LDm.tab.TableName())); };
    dm.tab.AfterClose = [this](platform::TDataSet&) { lbSelectedTable.clear(); };
}

Tfrm_main::~Tfrm_main() {
    LDm.tab.BeforeClose = LDm.tab.AfterOpen = LDm.tab.AfterClose = nullptr;
    mem_popis.OnExit = mem_instrukce.OnExit = nullptr;
}

void Tfrm_main::FormShow() {
    db_list.clear();
    const auto settings = LoadDatabaseSettings();
    const bool installed = platform::FileExists(DatabaseFolder() / GamesDatabaseName);
    if (!settings || !(installed || platform::FileExists(settings->DatabasePath))) return SearchForDatabase();

    LDm.OpenGamesDatabase(*settings);
    QStringList tables;
    for (const std::string& name : LDm.db.GetTablesList()) tables << ToQString(name);
    db_list.addItems(platform::SortedByText(tables));
    db_list.setCurrentRow(0);
    platform::CreateFolders(UploadFolder());
}

bool Tfrm_main::FormCloseQuery(bool /*accepted*/) {
    PostPendingEdit();
    return true;
}

void Tfrm_main::SearchForDatabase() {
    if (frm_find.ShowModalInPlaceOf(*this)) FStartProgram(TProgram::Catalogue);
    close();
}

void Tfrm_main::db_listChange() {
    const auto selected = db_list.selectedItems();
    if (selected.isEmpty()) return;
    const std::string name = selected.front()->text().toStdString();
    if (platform::SameText(name, "Dictionary")) return;

    LDm.tab.Close();
    LDm.tab.SetTableName(name);
    OpenTable();
}

void Tfrm_main::RefreshTable() {
    PostPendingEdit();
    if (LDm.tab.Active()) LDm.tab.Refresh();
}

void Tfrm_main::OpenTable() {
    const platform::TDisabledControls shownOnce(LDm.tab);
    LDm.tab.SetIndexFieldNames(column::Name);
    LDm.tab.Open();
}

void Tfrm_main::ShowArchiveStatus() {
    const kes::TKESTable& tab = LDm.tab;
    const bool publishable = HoldsArchive(tab);
    btn_upload.setEnabled(publishable);
    LUploadCommand->setEnabled(publishable);

    const bool stored = IsArchiveStored(tab);
    const std::string name = FRecordLink.Text();
    btn_download.setEnabled(!stored && tab.Active() && !tab.IsEmpty());
    if (std::exchange(FShownArchiveName, name) != name) LDownloadCommand->setEnabled(!stored);
    lbl_nazev_souboru.setText(stored ? ToQString(name) : "není uložen v databázi");
    lbl_velikost.setText(stored ? ToQString(tab.FieldByName(column::ArchiveSize).AsString()) : "0 kB");
}

void Tfrm_main::ShowChosenPreview() {
    db_image.Bind(LDm.ds, rb_velky.isChecked()     ? column::LargePreview
                          : rb_stredni.isChecked() ? column::MediumPreview
                                                   : column::SmallPreview);
}

void Tfrm_main::ed_findChange() {
    if (db_cb.currentIndex() < 0 || !TableIsOpen()) return;
    LDm.tab.Locate(db_cb.currentData().toString().toStdString(), ed_find.text().toStdString(),
                   {platform::loPartialKey});
}

void Tfrm_main::EditMemo(platform::TDBMemo& memo) {
    // First, since taking the focus from the other memo ends that one's edit.
    memo.setFocus();
    if (!TableIsOpen() || !EditGame(LDm.tab)) return;
    memo.AllowTyping();
    memo.SetColor(Qt::green);
}

void Tfrm_main::LeaveMemo(platform::TDBMemo& memo) {
    memo.SetColor(Qt::white);
    RefreshTable();
}

void Tfrm_main::pm_edit_imageClick() {
    db_image.setFocus();
    if (TableIsOpen() && EditGame(LDm.tab)) btn_nahrat_image.show();
}

void Tfrm_main::btn_nahrat_imageClick() {
    if (!TableIsOpen()) return;
    const QString file = QFileDialog::getOpenFileName(this, {}, QDir::homePath(), platform::PictureFileFilters);
    if (file.isEmpty() || !EditGame(LDm.tab)) return;
    db_image.LoadFromFile(file.toStdString());
    btn_nahrat_image.hide();
    RefreshTable();
}

void Tfrm_main::btn_RepairClick() {
    if (!TableIsOpen()) return;
    if (HoldsArchive(LDm.tab) && !platform::ConfirmLoss(ClearArchiveQuestion(LDm.tab))) return;
    if (EditGame(LDm.tab)) ClearArchive(LDm.tab);
}

bool Tfrm_main::TableIsOpen() const {
    if (LDm.tab.Active()) return true;
    platform::ShowMessage("Není otevřena žádná tabulka. Otevřete ji kliknutím v seznamu.");
    return false;
}

void Tfrm_main::PostPendingEdit() {
    while (LDm.tab.IsEditing()) {
        try {
            LDm.tab.CheckBrowseMode();
        } catch (const std::exception& error) {
            // Saving again cannot succeed before the repair.
            if (NeedsRepair(error)) {
                platform::ShowError(ErrorText(error) + "\n\nÚprava se nedá uložit a zahodí se.");
                LDm.tab.Cancel();
                continue;
            }
            const char* question = "\n\nZkusit uložit znovu? Jinak se změny zahodí.";
            const std::string text = ErrorText(error);
            if (!platform::Confirm((text.empty() ? error.what() : text) + question)) LDm.tab.Cancel();
        }
    }
}

}  // namespace zorvan
