#include "catalogue/main_form.hpp"

#include <QMenu>

#include "catalogue/game_table.hpp"

namespace zorvan {

using platform::Column;
using platform::Connect;
using platform::Grow;
using platform::Label;
using platform::Labelled;
using platform::Row;
using platform::Stretch;

void Tfrm_main::ArrangeControls() {
    platform::SetBold(db_list);
    platform::SetBold(lbSelectedTable);
    platform::SetBold(lbl_nazev_souboru);
    platform::SetBold(lbl_velikost);
    db_list.setFixedWidth(fontMetrics().horizontalAdvance("New_Tab") * 2);
    // A long name is cut off, so that it does not push the search out of the window.
    lbSelectedTable.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbSelectedTable.setMinimumWidth(db_list.width());
    db_cb.addItem("Číslo", column::Number);
    db_cb.addItem("Název", column::Name);
    db_cb.addItem("Popis", column::Description);
    db_cb.setCurrentIndex(-1);
    rb_maly.setChecked(true);
    // The repair, which deletes without asking, must not spread to where the user has just been clicking.
    QSizePolicy keepsItsPlace = btn_nahrat_image.sizePolicy();
    keepsItsPlace.setRetainSizeWhenHidden(true);
    btn_nahrat_image.setSizePolicy(keepsItsPlace);
    btn_nahrat_image.hide();

    auto tables = Column(Row(Label("Vybraná databáze:"), Grow(lbSelectedTable), Label("Vyhledat dle sloupce"), db_cb,
                             Label("Zadejte hledaný výraz"), ed_find),
                         Grow(Row(db_list, Grow(grid))));
    auto texts = Column(Grow(Row(Labelled("Popis hry", mem_popis), Labelled("Instrukce", mem_instrukce))),
                        Row(Label("Název souboru s hrou:"), lbl_nazev_souboru, Stretch),
                        Row(Label("Velikost souboru:"), lbl_velikost, Stretch), Row(btn_download, btn_upload),
                        Row(btn_Repair, btn_nahrat_image));
    auto preview = Column(db_image, Row(Stretch, rb_maly, rb_stredni, rb_velky, Stretch));
    SetContent(Column(Grow(std::move(tables)), Row(Grow(std::move(texts)), std::move(preview))));
    layout()->setMenuBar(&mm);

    setMaximumSize(layout()->totalMinimumSize().expandedTo({813, 583}));
    resize(maximumSize());
}

void Tfrm_main::ConnectControls() {
    Connect(db_list, &QListWidget::itemSelectionChanged, *this, &Tfrm_main::db_listChange);
    Connect(db_list, &QListWidget::itemClicked, *this, &Tfrm_main::RefreshTable);
    Connect(ed_find, &QLineEdit::textChanged, *this, &Tfrm_main::ed_findChange);
    for (QRadioButton* size : {&rb_maly, &rb_stredni, &rb_velky}) OnClick(*size, &Tfrm_main::ShowChosenPreview);
    OnClick(btn_nahrat_image, &Tfrm_main::btn_nahrat_imageClick);
    OnClick(btn_upload, &Tfrm_main::btn_save_zipClick);
    OnClick(btn_Repair, &Tfrm_main::btn_RepairClick);
    Connect(btn_download, &QPushButton::clicked, *this, &Tfrm_main::DownloadArchive);

    for (platform::TDBMemo* memo : {&mem_popis, &mem_instrukce}) {
        Connect(*memo, &QPlainTextEdit::textChanged, *this, [memo] { memo->SetColor(Qt::white); });
        memo->OnExit = [this, memo] { LeaveMemo(*memo); };
    }
    platform::AfterEvent(db_image, QEvent::FocusOut, [this] {
        // The picture's menu and other windows leave it the form's focus widget.
        if (focusWidget() != &db_image && focusWidget() != &btn_nahrat_image) btn_nahrat_image.hide();
    });
}

void Tfrm_main::BuildMenus() {
    const auto create = [this] { mm_create_tabClick(); };
    const auto rename = [this] { rename_tabClick(); };
    const auto drop = [this] { drop_tabClick(); };
    const auto addRowCommands = [this](QMenu& menu) {
        AddCommand(menu, "Kopírovat řádek do jiné tabulky", [this] { CopyOrMoveRow(TRowCommand::Copy); });
        AddCommand(menu, "Přesunout řádek do jiné tabulky", [this] { CopyOrMoveRow(TRowCommand::Move); });
    };

    AddCommand(*mm.addMenu("Program"), "Ukončit", [this] { close(); });
    QMenu& database = *mm.addMenu("Databáze");
    AddCommand(database, "Zálohovat", [this] { mm_db_backupClick(); });
    AddCommand(database, "Obnovit ze zálohy", [this] { mm_obnovit_dbClick(); });
    QMenu& table = *mm.addMenu("Tabulka");
    AddCommand(table, "Vytvořit", create);
    AddCommand(table, "Přejmenovat", rename);
    AddCommand(table, "Smazat", drop);
    table.addSeparator();
    addRowCommands(table);
    QMenu& games = *mm.addMenu("Hry");
    LDownloadCommand = &AddCommand(games, "Stáhnout", [this] { DownloadArchive(); });
    LUploadCommand = &AddCommand(games, "Nahrát na FTP", [this] { btn_save_zipClick(); });
    AddCommand(*mm.addMenu("Nastavení"), "FTP", [this] { ShowFtpSettings(); });
    AddCommand(mm, "Nápověda", [this] { ShowHelp(); });

    QMenu& pm1 = PopupMenuOf(db_list);
    AddCommand(pm1, "Přejmenovat", rename);
    AddCommand(pm1, "Smazat", drop);
    AddCommand(pm1, "Vytvořit", create);
    addRowCommands(PopupMenuOf(grid));
    AddCommand(PopupMenuOf(mem_popis), "Upravit popis", [this] { EditMemo(mem_popis); });
    AddCommand(PopupMenuOf(mem_instrukce), "Upravit instrukce", [this] { EditMemo(mem_instrukce); });
    AddCommand(PopupMenuOf(db_image), "Změnit obrázek", [this] { pm_edit_imageClick(); });
}

QAction& Tfrm_main::AddCommand(QWidget& menu, const char* caption, std::function<void()> handler) {
    QAction& command = *menu.addAction(caption);
    Connect(command, &QAction::triggered, *this, std::move(handler));
    return command;
}

QMenu& Tfrm_main::PopupMenuOf(QWidget& control) {
    QMenu& menu = *std::make_unique<QMenu>(&control).release();  // The control owns it.
    control.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&control, &QWidget::customContextMenuRequested, &menu,
            [&menu, &control](QPoint at) { menu.popup(control.mapToGlobal(at)); });
    return menu;
}

}  // namespace zorvan
