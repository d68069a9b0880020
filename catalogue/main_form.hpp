#pragma once

#include <string>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>

#include "catalogue/backup_form.hpp"
#include "catalogue/data_module.hpp"
#include "catalogue/download_form.hpp"
#include "catalogue/find_form.hpp"
#include "catalogue/ftp_settings_form.hpp"
#include "catalogue/move_tab_form.hpp"
#include "catalogue/table_name_form.hpp"
#include "platform/ui/db_grid.hpp"
#include "platform/ui/db_image.hpp"
#include "platform/ui/db_memo.hpp"
#include "platform/ui/form.hpp"
#include "suite/programs.hpp"

namespace zorvan {

/// The catalogue's window: the game tables, the games of one of them, and the active game.
class Tfrm_main : public platform::TForm {
public:
    explicit Tfrm_main(Tdm& dm, TProgramStarter startProgram = StartProgram);
    ~Tfrm_main() override;

private:
    // How the window is put together: main_form_layout.cpp
    void ArrangeControls();
    void ConnectControls();
    void BuildMenus();
    QAction& AddCommand(QWidget& menu, const char* caption, std::function<void()> handler);
    QMenu& PopupMenuOf(QWidget& control);

    // Start, end, and the active game: main_form.cpp
    /// Opens the databases, or has them searched for; lists the tables anew and opens the first.
    void FormShow() override;
    bool FormCloseQuery(bool accepted) override;
    void SearchForDatabase();
    void db_listChange();
    /// Ends an edit and reads the games again: another program may have changed them.
    void RefreshTable();
    /// Opens the game table, sorted by name.
    void OpenTable();
    void ShowArchiveStatus();
    void ShowChosenPreview();
    void ed_findChange();
    void EditMemo(platform::TDBMemo& memo);
    void LeaveMemo(platform::TDBMemo& memo);
    void pm_edit_imageClick();
    void btn_nahrat_imageClick();
    void btn_RepairClick();
    /// Ends an edit, if there is one. When the post is refused, the user tries again or gives the changes up.
    void PostPendingEdit();
    /// For the commands that need a game table: false, after saying so, when none is open.
    bool TableIsOpen() const;

    // The commands of the menus: main_form_commands.cpp
    void mm_create_tabClick();
    void rename_tabClick();
    void drop_tabClick();
    void CopyOrMoveRow(TRowCommand command);
    void DownloadArchive();
    void ShowFtpSettings();
    void btn_save_zipClick();
    void mm_db_backupClick();
    void mm_obnovit_dbClick();
    void HandOverTo(TProgram program, std::string_view message);
    /// Opens the help page in the browser, or says why it cannot.
    void ShowHelp();
    std::string SelectedTable() const { return lbSelectedTable.text().toStdString(); }

    QMenuBar& mm = Add<QMenuBar>("mm");
    QListWidget& db_list = Add<QListWidget>("db_list");
    /// The open table; empty once it has been closed.
    QLabel& lbSelectedTable = Add<QLabel>("lbSelectedTable", "Dictionary");
    platform::TDBGrid& grid = Add<platform::TDBGrid>("grid");
    QComboBox& db_cb = Add<QComboBox>("db_cb");
    QLineEdit& ed_find = Add<QLineEdit>("ed_find");
    platform::TDBMemo& mem_popis = Add<platform::TDBMemo>("mem_popis");
    platform::TDBMemo& mem_instrukce = Add<platform::TDBMemo>("mem_instrukce");
    platform::TDBImage& db_image = Add<platform::TDBImage>("db_image", QSize(300, 300));
    QRadioButton& rb_maly = Add<QRadioButton>("rb_maly", "100x100");
    QRadioButton& rb_stredni = Add<QRadioButton>("rb_stredni", "160x120");
    QRadioButton& rb_velky = Add<QRadioButton>("rb_velky", "300x300");
    QPushButton& btn_nahrat_image = Add<QPushButton>("btn_nahrat_image", "Nahrát obrázek");
    QLabel& lbl_nazev_souboru = Add<QLabel>("lbl_nazev_souboru");
    QLabel& lbl_velikost = Add<QLabel>("lbl_velikost");
    QPushButton& btn_download = Add<QPushButton>("btn_download", "Stáhnout soubor z internetu");
    QPushButton& btn_upload = Add<QPushButton>("btn_upload", "Nahrát hru  na FTP");
    QPushButton& btn_Repair = Add<QPushButton>("btn_Repair", "Opravit položku v databázi");
    QAction* LDownloadCommand = nullptr;
    QAction* LUploadCommand = nullptr;

    Tdm& LDm;
    TProgramStarter FStartProgram;
    /// Tells the form when another game is active or this one has been posted.
    platform::TFieldLink FRecordLink;
    std::string FShownArchiveName;

    Tfrm_table_name frm_table_name;
    Tfrm_move_tab frm_move_tab;
    Tfrm_backup frm_backup{LDm.db};
    TMainForm frm_ftp{LDm};
    Tfr_down_swf fr_down_swf{LDm.tab};
    Tfrm_find frm_find;
};

}  // namespace zorvan
