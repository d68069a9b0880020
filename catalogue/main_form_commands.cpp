#include "catalogue/main_form.hpp"

#include "catalogue/ftp_settings.hpp"
#include "catalogue/game_table.hpp"
#include "catalogue/upload_preparation.hpp"
#include "platform/base/format.hpp"
#include "platform/base/letter_case.hpp"
#include "platform/base/scope.hpp"
#include "platform/system/file.hpp"
#include "platform/ui/document_viewer.hpp"
#include "platform/ui/message_box.hpp"
#include "suite/product_folder.hpp"
#include "suite/programs.hpp"

namespace zorvan {

using platform::Format;
using platform::ShowMessage;

std::string TableNameTaken(std::string_view command, std::string_view tableName) {
    return Format("Tabulku nelze %s: tabulka \"%s\" už v databázi je. Nejprve ji přejmenujte, nebo zvolte jiný název.",
                  command, tableName);
}

void Tfrm_main::mm_create_tabClick() {
    if (LDm.db.TableExists(NewTableName)) return ShowMessage(TableNameTaken("vytvořit", NewTableName));
    LDm.tab.Close();
    // Should the statement fail, a click on any table opens it again.
    db_list.clearSelection();
    CreateGameTable();
    FormShow();
}

void Tfrm_main::rename_tabClick() {
    if (!TableIsOpen()) return;
    const std::string name = SelectedTable();
    if (IsProtectedTable(name)) return ShowMessage(Format("Nelze přejmenovat tabulku \"%s\"", name));
    const auto newName = frm_table_name.Ask(name);
    if (!newName || *newName == name) return;
    // Only another letter case of its own name is free.
    if (!platform::SameText(*newName, name) && LDm.db.TableExists(*newName)) {
        return ShowMessage(TableNameTaken("přejmenovat", *newName));
    }

    LDm.tab.Close();
    {
        const platform::TScopeFail reopen([this] { OpenTable(); });
        LDm.tab.RenameTable(*newName);
    }
    FormShow();
}

namespace {

/// Why "Smazat" refuses the table marked in the list, and what the user can do.
std::string DropRefusal(const std::string& open, const std::string& marked) {
    const std::string instead =
        open.empty() ? "" : Format("Smazala by se otevřená tabulka \"%s\", ne označená \"%s\". ", open, marked);
    // Selecting such a table never opens it.
    if (platform::SameText(marked, "Dictionary")) {
        return instead + Format(
                             "Tabulku s názvem \"%s\" katalog neotevírá, a proto ji smazat neumí. Smažte ji "
                             "příkazem DROP TABLE [%s] ve skriptu pro zorvan-mkdb, jako se hry přidávají.",
                             marked, marked);
    }
    return instead + "Tabulku, kterou chcete smazat, nejprve otevřete kliknutím v seznamu.";
}

}  // namespace

void Tfrm_main::drop_tabClick() {
    // Selecting a table named "Dictionary" leaves another one open, and that is not the one the user means.
    const auto selected = db_list.selectedItems();
    if (!selected.isEmpty() && selected.front()->text() != lbSelectedTable.text()) {
        return ShowMessage(DropRefusal(SelectedTable(), selected.front()->text().toStdString()));
    }
    if (!TableIsOpen()) return;
    if (IsProtectedTable(SelectedTable()))
        return ShowMessage(Format("Nelze odstranit tabulku \"%s\"", SelectedTable()));
    RefreshTable();
    if (!platform::ConfirmLoss(DropTableQuestion(SelectedTable(), LDm.tab.RecordCount()))) return;
    LDm.tab.Close();
    db_list.clearSelection();
    LDm.tab.DeleteTable();
    FormShow();
}

void Tfrm_main::CopyOrMoveRow(TRowCommand command) {
    kes::TKESTable& tab = LDm.tab;
    if (!TableIsOpen()) return;
    RefreshTable();
    if (tab.IsEmpty()) return;

    QStringList tables;
    for (int row = 0; row < db_list.count(); ++row) tables << db_list.item(row)->text();
    const QString game = platform::ToQString(tab.FieldByName(column::Name).AsString());
    const auto target = frm_move_tab.Ask({command, lbSelectedTable.text(), game, tables}, *this);
    if (!target) return;

    // However it ends, the list is read anew and no table stays open.
    const auto finish = [this] {
        LDm.tab_copy.Close();
        FormShow();
        db_list.clearSelection();
        LDm.db.Close();
        LDm.db.Open();
    };
    {
        const platform::TScopeFail finishAnyway(finish);
        LDm.tab_copy.SetTableName(*target);
        LDm.tab_copy.Open();
        Copy_tab(tab, LDm.tab_copy);
        if (command == TRowCommand::Move) tab.Delete();
    }
    finish();
}

void Tfrm_main::DownloadArchive() {
    if (TableIsOpen()) fr_down_swf.Download(*this);
}

void Tfrm_main::ShowFtpSettings() {
    {
        const platform::TScopeFail closeFtp([this] { LDm.CloseFtpDatabase(); });
        frm_ftp.ShowModalInPlaceOf(*this);
    }
    LDm.CloseFtpDatabase();
}

void Tfrm_main::btn_save_zipClick() {
    if (!TableIsOpen()) return;
    const std::string webFolder = LoadFtpSettings().GameDir;
    if (webFolder.empty()) {
        ShowMessage("Nemůžete nahrávat na FTP pokud nebudete mít nastavené přístupové údaje!");
        return ShowFtpSettings();
    }
    LDm.tab.CheckBrowseMode();
    std::optional<TPreparedUpload> upload;
    {
        // As they are now: another catalogue may have saved them since this one started.
        LDm.OpenFtpDatabase();
        const platform::TScopeFail closeFtp([this] { LDm.CloseFtpDatabase(); });
        upload.emplace(PrepareUpload(LDm.tab, LDm.ftp_tab, webFolder));
    }
    LDm.CloseFtpDatabase();
    ShowMessage("Nyní se ukončí program a po nahrání souboru na FTP se opět spustí.");
    // Only Upload takes the password out of upload.dat.
    const platform::TScopeFail keepNoPassword([&] { ForgetHandOver(upload->Publication); });
    PassOnPublication(upload->Publication);
    NoteHandOver(upload->Publication);
    FStartProgram(TProgram::Upload);
    close();
}

void Tfrm_main::mm_db_backupClick() {
    frm_backup.ShowModalInPlaceOf(*this);
    if (!LDm.tab.Active()) db_list.clearSelection();
}

void Tfrm_main::mm_obnovit_dbClick() {
    HandOverTo(TProgram::Restore, "Nyní se ukončí program a po obnově se opět spustí.");
}

void Tfrm_main::ShowHelp() {
    const std::filesystem::path page = ProgramFolder() / "help" / "help.html";
    if (!platform::FileExists(page)) {
        return ShowMessage(
            Format("Nápovědu nelze zobrazit: její stránka \"%s\" chybí. Nainstalujte programy znovu.", page));
    }
    platform::ShowDocument(*this, page, [page] {
        ShowMessage(
            Format("Nápovědu nelze zobrazit: v systému není webový prohlížeč, který by otevřel její stránku. "
                   "Nainstalujte prohlížeč, nebo v něm otevřete soubor \"%s\".",
                   page));
    });
}

void Tfrm_main::HandOverTo(TProgram program, std::string_view message) {
    ShowMessage(message);
    FStartProgram(program);
    close();
}

}  // namespace zorvan
