#include "generator/html_form.hpp"

#include "platform/system/file.hpp"
#include "platform/ui/message_box.hpp"
#include "suite/hand_off.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {

using platform::Column;
using platform::Gap;
using platform::Group;
using platform::Row;
using platform::Stretch;
using platform::ToQString;

Tfrm_html::Tfrm_html(std::string publication, TProgramStarter startProgram)
    : TForm("Zorvan - generátor HTML tagů", {.Width = 560, .StayOnTop = true}),
      FPublication(std::move(publication)),
      FStartProgram(std::move(startProgram)) {
    SetContent(Column(Group("Název hry", Row(nazev)),
                      Group("Výběr obrázku v příspěvku", Row(small, Gap, medium, Gap, large, Stretch)),
                      Group("URL adresa kde bude příspěvek - odkaz na hru", Row(url_prispevek)),
                      Group("URL adresa hry (swf) - automaticky generováno", Row(url_game)),
                      Group("URL adresa vaší domény - zadejte prosím včetně http://", Row(ed_domain)),
                      Group("Instrukce ovládání hry", Row(instrukce)), Group("Popis hry", Row(popis)),
                      Group("Styl zobrazení příspěvku", Row(rb_svisle, Gap, rb_vodorovne, Stretch)), Gap,
                      Row(Stretch, Generovat, btn_End)));
    small.setChecked(true);
    rb_svisle.setChecked(true);
    url_game.setReadOnly(true);
    SetDefaultButton(Generovat);

    platform::Connect(ed_domain, &QLineEdit::textChanged, *this, &Tfrm_html::ed_domainChange);
    OnClick(Generovat, &Tfrm_html::GenerovatClick);
    OnClick(btn_End, &Tfrm_html::btn_EndClick);
}

void Tfrm_html::FormShow() {
    if (!platform::FileExists(HandOffFile())) {
        platform::ShowMessage(NoHandOff);
        close();
        return;
    }
    FLock = TPublicationLock::Take();
    THandOff handOff;
    try {
        if (!FLock) {
            throw platform::EException(
                "HTML tagy nyní nelze generovat: publikování jiné hry drží soubor upload.dat a ještě neskončilo.");
        }
        handOff = TakeOverHandOff(FPublication);
    } catch (const platform::EException& error) {
        // Nothing here is this program's any more.
        platform::ShowMessage(error.what());
        close();
        return;
    }
    const TGameFolder game(handOff.Folder);
    url_prispevek.setText(ToQString("http://<vase domena>/hry/" + game.Name()));
    // The one thing that every user has to change.
    ed_domain.setText("http://www.example.com");
    ed_domain.selectAll();
    ed_domain.setFocus();
    DeleteDirectory(game.UnpackedFolder(), platform::ShowMessage);
}

void Tfrm_html::ed_domainChange() {
    url_game.setText(ToQString(
        TSnippetBuilder(LoadHandOff(FPublication), LoadUploadedFiles(FPublication), Choices()).GameLocation()));
    // The start of an address says more than its end.
    url_game.setCursorPosition(0);
}

void Tfrm_html::GenerovatClick() {
    const THandOff game = LoadHandOff(FPublication);
    const TSnippetChoices choices = Choices();
    const TSnippetBuilder builder(game, LoadUploadedFiles(FPublication), choices);
    frm_generate.SetSnippets(TGameFolder(game.Folder), choices.Layout, builder.PostSnippet(), builder.GameSnippet());
    frm_generate.ShowModalInPlaceOf(*this);
}

void Tfrm_html::btn_EndClick() {
    if (!frm_OK.ShowModalInPlaceOf(*this)) return;
    // In this order, so that we can stay open and still generate when the catalogue does not start.
    FStartProgram(TProgram::Catalogue);
    platform::RunGuarded([this] { DeleteHandOff(FPublication); });
    FLock.reset();
    close();
}

TSnippetChoices Tfrm_html::Choices() const {
    TSnippetChoices choices{.Domain = ed_domain.text().toStdString(),
                            .Title = nazev.Style(),
                            .Description = popis.Style(),
                            .Instructions = instrukce.Style()};
    if (rb_vodorovne.isChecked()) choices.Layout = TPostLayout::Horizontal;
    if (medium.isChecked()) choices.Picture = TPictureSize::Medium;
    if (large.isChecked()) choices.Picture = TPictureSize::Large;
    return choices;
}

}  // namespace zorvan
