#include "catalogue/move_tab_form.hpp"

#include <QFormLayout>

#include "catalogue/game_table.hpp"

namespace zorvan {
namespace {

using platform::Column;
using platform::Gap;
using platform::Row;
using platform::Stretch;

struct TTexts {
    const char* Caption;
    const char* FromTable;
    const char* Game;
    const char* Target;
};

constexpr TTexts CopyTexts = {"Kopírování řádku tabulky", "Kopírování z tabulky : ", "Kopírování hry : ",
                              "Vyberte tabulku do které se bude kopírovat hra"};
constexpr TTexts MoveTexts = {"Přesun řádku tabulky",
                              "Přesun z tabulky : ", "Přesun hry : ", "Vyberte tabulku do které se bude přesouvat hra"};

}  // namespace

Tfrm_move_tab::Tfrm_move_tab() : TForm({}, {.Width = 400}) {
    platform::SetBold(lb_tab);
    platform::SetBold(lb_game);
    cb_tab.setEditable(true);
    cb_tab.setInsertPolicy(QComboBox::NoInsert);
    cb_tab.setCompleter(nullptr);
    auto source = std::make_unique<QFormLayout>();
    source->addRow(&lb1, &lb_tab);
    source->addRow(&lb2, &lb_game);
    SetContent(Column(std::unique_ptr<QLayout>(std::move(source)), Gap, lb_target, cb_tab, Gap,
                      Row(Stretch, btn_ok, btn_cancel)));
    SetDefaultButton(btn_ok);
    SetCancelButton(btn_cancel);

    platform::Connect(cb_tab, &QComboBox::editTextChanged, *this, &Tfrm_move_tab::cb_tabChange);
    platform::Connect(btn_ok, &QPushButton::clicked, *this, &QDialog::accept);
    platform::Connect(btn_cancel, &QPushButton::clicked, *this, &QDialog::reject);
}

std::optional<std::string> Tfrm_move_tab::Ask(const TQuestion& question, TForm& mainForm) {
    const TTexts& texts = question.Command == TRowCommand::Copy ? CopyTexts : MoveTexts;
    setWindowTitle(texts.Caption);
    lb1.setText(texts.FromTable);
    lb_tab.setText(question.SourceTable);
    lb2.setText(texts.Game);
    lb_game.setText(question.Game);
    lb_target.setText(texts.Target);
    {
        // Only a choice of the user's is checked: OK stays as the last one left it.
        const QSignalBlocker unchecked(cb_tab);
        cb_tab.clear();
        cb_tab.addItems(question.Tables);
    }
    cb_tab.setFocus();
    return ShowModalInPlaceOf(mainForm) ? std::optional(cb_tab.currentText().toStdString()) : std::nullopt;
}

void Tfrm_move_tab::cb_tabChange() {
    btn_ok.setEnabled(!IsProtectedTable(cb_tab.currentText().toStdString()));
}

}  // namespace zorvan
