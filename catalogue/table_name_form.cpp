#include "catalogue/table_name_form.hpp"

#include "platform/ui/message_box.hpp"

namespace zorvan {

using platform::Column;
using platform::Gap;
using platform::Labelled;
using platform::Row;
using platform::Stretch;

Tfrm_table_name::Tfrm_table_name() : TForm({}, {.Width = 380}) {
    SetContent(Column(Labelled("Název tabulky", eTableName), Gap, Row(Stretch, BitBtn1, BitBtn2)));
    SetDefaultButton(BitBtn1);
    SetCancelButton(BitBtn2);
    platform::Connect(BitBtn1, &QPushButton::clicked, *this, &QDialog::accept);
    platform::Connect(BitBtn2, &QPushButton::clicked, *this, &QDialog::reject);
}

std::optional<std::string> Tfrm_table_name::Ask(const std::string& currentName) {
    setWindowTitle(platform::ToQString("Přejmenovat tabulku " + currentName));
    eTableName.setText(platform::ToQString(currentName));
    eTableName.selectAll();
    eTableName.setFocus();
    return ShowModal() ? std::optional(eTableName.text().toStdString()) : std::nullopt;
}

bool Tfrm_table_name::FormCloseQuery(bool accepted) {
    if (!accepted || !eTableName.text().isEmpty()) return true;
    platform::ShowError("Název tabulky nesmí být prázdný. Napište nový název, nebo okno zavřete tlačítkem Zrušit.");
    return false;
}

}  // namespace zorvan
