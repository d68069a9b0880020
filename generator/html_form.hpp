#pragma once

#include <optional>
#include <string>

#include <QLineEdit>
#include <QRadioButton>

#include "generator/end_form.hpp"
#include "generator/snippet_form.hpp"
#include "generator/text_style_edit.hpp"
#include "platform/ui/form.hpp"
#include "suite/hand_off.hpp"
#include "suite/programs.hpp"

namespace zorvan {

/// What the generator says when it has been started without a game handed over to it.
inline constexpr const char* NoHandOff =
    "Oops, buď je program spuštěn neoprávněně, nebo nebyl vytvořen konfigurační soubor! Generator se spouští sám, "
    "když Upload nahraje hru na FTP: hru zveřejněte z katalogu Zorvan tlačítkem \"Nahrát hru na FTP\".";

/// The main window of Generator: the choices from which the snippets of the game in upload.dat are built. It works only
/// for its `publication`, and holds the publication's lock from its start.
class Tfrm_html : public platform::TForm {
public:
    explicit Tfrm_html(std::string publication, TProgramStarter startProgram = StartProgram);

private:
    using TEffects = platform::TFontDialog::TEffects;

    void FormShow() override;
    void ed_domainChange();
    void GenerovatClick();
    void btn_EndClick();
    TSnippetChoices Choices() const;

    TTextStyleEdit& nazev = Add<TTextStyleEdit>("nazev", "nazev", TSnippetChoices().Title, TEffects::Withheld);
    QRadioButton& small = Add<QRadioButton>("small", "100 x 100 px");
    QRadioButton& medium = Add<QRadioButton>("medium", "160 x 120 px");
    QRadioButton& large = Add<QRadioButton>("large", "300 x 300 px");
    QLineEdit& url_prispevek = Add<QLineEdit>("url_prispevek");
    QLineEdit& url_game = Add<QLineEdit>("url_game");
    QLineEdit& ed_domain = Add<QLineEdit>("ed_domain");
    TTextStyleEdit& instrukce =
        Add<TTextStyleEdit>("instrukce", "instrukce", TSnippetChoices().Instructions, TEffects::Offered);
    TTextStyleEdit& popis = Add<TTextStyleEdit>("popis", "popis", TSnippetChoices().Description, TEffects::Offered);
    QRadioButton& rb_svisle = Add<QRadioButton>("rb_svisle", "Svisle");
    QRadioButton& rb_vodorovne = Add<QRadioButton>("rb_vodorovne", "Vodorovně");
    QPushButton& Generovat = Add<QPushButton>("Generovat", "Generovat");
    QPushButton& btn_End = Add<QPushButton>("btn_End", "Ukončit");

    Tfrm_generate frm_generate;
    Tfrm_OK frm_OK;
    std::string FPublication;
    std::optional<TPublicationLock> FLock;
    TProgramStarter FStartProgram;
};

}  // namespace zorvan
