#include "generator/end_form.hpp"

#include "platform/base/format.hpp"
#include "platform/ui/qt_text.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {

using platform::Column;
using platform::Row;
using platform::Stretch;

Tfrm_OK::Tfrm_OK() : TForm("Zorvan Generator - potvrzení", {.StayOnTop = true}) {
    lb_text.setText(platform::ToQString(platform::Format(
        "Jakmile se tento program ukončí nebude možné již generovat k dané hře HTML tagy.\n"
        "\n"
        "Doporučení:\n"
        "Klepněte na \"NE\" a vygenerujte si HTML jak pro \"Vertikální\", tak i pro \"Horzontální\" zobrazení.\n"
        "Program uloží záložní soubory do datové složky \"%s\".\n"
        "\n"
        "Klepnutím na ANO, dojde k ukončení programu a smazání dočasných souborů.",
        TGameFolder("<nazev-hry>").HtmlFolder().string())));
    lb_text.setWordWrap(true);
    lb_text.setFixedWidth(680);
    platform::SetBold(lb_text);
    SetContent(Column(lb_text, platform::Gap, Row(Stretch, btn_ANo, btn_ne)));
    SetCancelButton(btn_ne);

    OnClick(btn_ANo, &QDialog::accept);
    OnClick(btn_ne, &QDialog::reject);
}

}  // namespace zorvan
