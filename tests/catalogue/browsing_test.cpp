#include <fstream>

#include <QScrollBar>
#include <QTest>

#include "platform/base/format.hpp"
#include "platform/ui/message_box.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/desktop/sample_files.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::Click;
using test::Press;

class Browsing : public TCatalogueTest {
protected:
    /// Fills "I-L" with the games "Hra 00" to "Hra 39", numbered in the opposite order, and selects it.
    void ShowFortyGames() {
        std::string script;
        for (int i = 39; i >= 0; --i) {
            script += platform::Format("INSERT INTO [I-L] (Název, Popis) VALUES ('Hra %.2d', 'Popis %.2d');", i, i);
        }
        Sql(script);
        SelectTable("I-L");
    }

    void Search(const char* column, const char* text) {
        Control<QComboBox>("db_cb").setCurrentText(column);
        Control<QLineEdit>("ed_find").setText(text);
    }

    QColor ColorOf(const char* memo) { return Control<QWidget>(memo).palette().color(QPalette::Base); }
    QSize PictureSize() { return Control<platform::TDBImage>("db_image").Picture().size(); }
    static std::string Description() { return Sql("SELECT Popis FROM [A-D] WHERE Název = 'Bludiště'").at(0); }
};

TEST_F(Browsing, StartsOnTheFirstGameOfTheFirstTable) {
    EXPECT_EQ(Tables(), (TTexts{"A-D", "E-H", "I-L", "M-P", "Q-T", "U-Z"}));
    EXPECT_EQ(LabelText("lbSelectedTable"), "A-D");
    EXPECT_EQ(ShownGames(), (TTexts{"Bludiště", "Cihličky"}));
    TTexts titles;
    for (int i = 0; i < Grid.Cells().columnCount(); ++i)
        titles.push_back(Grid.Cells().horizontalHeaderItem(i)->text().toStdString());
    EXPECT_EQ(titles, (TTexts{"Název", "Šířka", "Výška", "Folder", "zip_name", "zip_size", "Inc"}));
    EXPECT_EQ(Control<QPlainTextEdit>("mem_popis").toPlainText().toStdString(), Description());
    EXPECT_EQ(LabelText("lbl_nazev_souboru"), "bludiste.zip");
    EXPECT_TRUE(IsEnabled("btn_upload"));
    EXPECT_FALSE(IsEnabled("btn_download"));
    EXPECT_FALSE(Command("Stáhnout").isEnabled());
}

TEST_F(Browsing, KeysMouseAndScrollBarMoveThroughATableLongerThanTheGrid) {
    ShowFortyGames();
    const int rows = Grid.Cells().rowCount();
    ASSERT_GT(rows, 3);
    ASSERT_LT(rows, 20);

    Press(Grid, Qt::Key_PageDown);
    EXPECT_EQ(SelectedGame(), platform::Format("Hra %.2d", rows));
    Press(Grid, Qt::Key_End);
    Press(Grid, Qt::Key_Up);
    EXPECT_EQ(SelectedGame(), "Hra 38");
    EXPECT_EQ(Control<QPlainTextEdit>("mem_popis").toPlainText(), "Popis 38");

    QTest::mouseClick(Grid.Cells().viewport(), Qt::LeftButton, {}, {5, 5});
    EXPECT_EQ(SelectedGame(), platform::Format("Hra %.2d", 40 - rows));
    auto& scrollBar = *Grid.findChild<QScrollBar*>({}, Qt::FindDirectChildrenOnly);
    EXPECT_EQ(scrollBar.value(), 41 - rows);
    scrollBar.triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(SelectedGame(), "Hra 00");
}

TEST_F(Browsing, SearchMatchesTheStartOfTheChosenColumn) {
    ShowFortyGames();
    Control<QLineEdit>("ed_find").setText("Hra 3");
    EXPECT_EQ(SelectedGame(), "Hra 00") << "no column has been chosen";

    const struct {
        const char* column;
        const char* text;
        const char* game;
    } cases[] = {{"Název", "Hra 2", "Hra 20"},    {"Název", "hra 1", "Hra 20"}, {"Název", "", "Hra 20"},
                 {"Popis", "Popis 17", "Hra 17"}, {"Číslo", "35", "Hra 05"},    {"Číslo", "x", "Hra 05"}};
    for (const auto& c : cases) {
        Search(c.column, c.text);
        EXPECT_EQ(SelectedGame(), c.game) << c.text;
    }
    EXPECT_EQ(TakeMessages(), TTexts{});
}

TEST_F(Browsing, MovingBetweenGamesDoesNotReadTheirArchives) {
    Dm.tab.Last();
    Dm.tab.Edit();
    Dm.tab.FieldByName("swf").SetAsBytes(platform::BytesOf(test::Noise(2'000'000)));
    Dm.tab.Post();
    Dm.db.Close();

    SelectTable("E-H");
    SelectTable("A-D");
    const auto bytesRead = [] {
        std::string label;
        std::int64_t count = 0;
        EXPECT_TRUE(std::ifstream("/proc/self/io") >> label >> count);
        return count;
    };
    const auto before = bytesRead();
    Press(Grid, Qt::Key_Down);
    EXPECT_LT(bytesRead() - before, 200'000);
    EXPECT_EQ(SelectedGame(), "Cihličky");
    EXPECT_TRUE(IsEnabled("btn_upload"));
}

TEST_F(Browsing, AMemoTakesTextOnlyBetweenItsCommandAndBeingLeft) {
    const std::string original = Description();
    Append("mem_popis", " Ne.");
    Choose("Upravit popis", "mem_popis");
    EXPECT_EQ(ColorOf("mem_popis"), QColor(0, 255, 0));
    Append("mem_popis", " Pozor, žába!");
    EXPECT_EQ(ColorOf("mem_popis"), QColor(Qt::white));
    EXPECT_EQ(Description(), original);

    Choose("Upravit instrukce", "mem_instrukce");
    EXPECT_EQ(Description(), original + " Pozor, žába!");
    EXPECT_TRUE(Control<QPlainTextEdit>("mem_popis").isReadOnly());
    EXPECT_FALSE(Control<QPlainTextEdit>("mem_instrukce").isReadOnly());
}

TEST_F(Browsing, TypedTextSurvivesTheClosingOfTheTableAndOfTheProgram) {
    const std::string original = Description();
    Choose("Upravit popis", "mem_popis");
    Append("mem_popis", "1");
    Choose("Vytvořit");
    EXPECT_EQ(Description(), original + "1");

    Choose("Upravit popis", "mem_popis");
    Append("mem_popis", "2");
    Choose("Ukončit");
    EXPECT_EQ(Description(), original + "12");
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(Browsing, ARefusedPostIsTriedAgainOrGivenUp) {
    const std::string stored = Description() + " Znovu.";
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No}) {
        Answer = answer;
        Dm.tab.BeforePost = [refuses = true](platform::TDataSet&) mutable {
            if (std::exchange(refuses, false)) throw platform::EException("Odmítnuto");
        };
        test::Show(Form);
        Choose("Upravit popis", "mem_popis");
        Append("mem_popis", " Znovu.");
        Grid.setFocus();

        EXPECT_EQ(TakeMessages(), TTexts{"Odmítnuto\n\nZkusit uložit znovu? Jinak se změny zahodí."});
        EXPECT_FALSE(Dm.tab.IsEditing());
        EXPECT_EQ(Description(), stored);
        EXPECT_EQ(Control<QPlainTextEdit>("mem_popis").toPlainText().toStdString(), stored);
    }
}

// Before the repair no save can succeed, so none is offered again: the catalogue says in Czech what is wrong and how
// to get the repair, and gives the edit up.
TEST_F(Browsing, APostRefusedForARepairIsNotTriedAgain) {
    const std::string stored = Description();
    // An offer to save again would be declined, and so not loop for ever.
    Answer = QMessageBox::No;
    Dm.tab.BeforePost = [](platform::TDataSet&) {
        throw kes::EKESException(20302, "Database needs repair. Changes to it were not completely written");
    };
    Choose("Upravit popis", "mem_popis");
    Append("mem_popis", " Znovu.");
    Grid.setFocus();

    const TTexts messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].starts_with("Databázi je třeba opravit")) << messages[0];
    EXPECT_NE(messages[0].find("spusťte znovu a na otázku, zda databázi opravit, odpovězte Ano"), std::string::npos);
    EXPECT_TRUE(messages[0].ends_with("Úprava se nedá uložit a zahodí se.")) << messages[0];
    EXPECT_FALSE(Dm.tab.IsEditing());
    EXPECT_EQ(Description(), stored);

    // Any other action that meets it says the same.
    platform::ShowException(
        kes::EKESException(20302, "Database needs repair. Changes to it were not completely written"));
    EXPECT_TRUE(TakeMessages().at(0).starts_with("Databázi je třeba opravit"));
}

TEST_F(Browsing, ChangesOfAnotherProgramShowAfterAClickOnTheTableOrARefusedEdit) {
    Sql("INSERT INTO [A-D] (Název) VALUES ('Dáma')");
    SelectTable("A-D");
    EXPECT_EQ(ShownGames(), (TTexts{"Bludiště", "Cihličky", "Dáma"}));

    Sql("UPDATE [A-D] SET zip_name = 'nová.zip'");
    Click(Form, "btn_Repair");
    // The question, then the refused edit.
    const TTexts messages = TakeMessages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_TRUE(messages[0].ends_with("Smazat uložený archiv?")) << messages[0];
    EXPECT_EQ(LabelText("lbl_nazev_souboru"), "nová.zip");
    Click(Form, "btn_Repair");
    EXPECT_EQ(LabelText("lbl_nazev_souboru"), "není uložen v databázi");
}

TEST_F(Browsing, TheChosenPreviewIsShownAndReplacedInItsOwnFormat) {
    EXPECT_EQ(PictureSize(), QSize(100, 100));
    Click(Form, "rb_stredni");
    Press(Grid, Qt::Key_Down);
    EXPECT_EQ(PictureSize(), QSize(160, 120));

    const auto file = User.Home() / "náhled.jpg";
    test::PutFile(file, "no picture");
    Choose("Změnit obrázek", "db_image");
    WhenAskedForPath(file);
    Click(Form, "btn_nahrat_image");
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_EQ(PictureSize(), QSize(160, 120));

    const std::string jpeg = test::PictureFile(50, 40, "JPG");
    test::PutFile(file, jpeg);
    WhenAskedForPath(file);
    Click(Form, "btn_nahrat_image");
    EXPECT_FALSE(Dm.tab.IsEditing());
    EXPECT_FALSE(Control<QWidget>("btn_nahrat_image").isVisible());
    EXPECT_EQ(PictureSize(), QSize(50, 40));
    EXPECT_EQ(platform::CharsOf(Dm.tab.FieldByName("Střední náhled").AsBytes()), jpeg);
    Click(Form, "rb_velky");
    EXPECT_EQ(PictureSize(), QSize(300, 300));
}

TEST_F(Browsing, RepairAsksFirstAndKeepsTheArchiveOnNo) {
    const std::string lost = "Tlačítko smaže z databáze uložený archiv hry \"Bludiště\" (bludiste.zip, 977 bytů). ";
    const std::string question = "\n\nSmazat uložený archiv?";
    const std::string archive = Sql("SELECT swf FROM [A-D] WHERE Název = 'Bludiště'").at(0);
    Answer = QMessageBox::No;
    Click(Form, "btn_Repair");
    EXPECT_EQ(TakeMessages(), TTexts{lost +
                                     "Hra nemá adresu ke stažení, a proto archiv znovu stáhnout nepůjde a hru nebude "
                                     "možné nahrát na FTP. Vrátit ho lze jen obnovou databáze ze zálohy." +
                                     question});
    EXPECT_EQ(DefaultAnswer, QMessageBox::No);
    EXPECT_FALSE(Dm.tab.IsEditing());

    Sql("UPDATE [A-D] SET File = 'http://example.com/bludiste.zip' WHERE Název = 'Bludiště'");
    Dm.tab.Refresh();
    Click(Form, "btn_Repair");
    EXPECT_EQ(TakeMessages(), TTexts{lost +
                                     "Archiv lze pak znovu stáhnout z adresy http://example.com/bludiste.zip "
                                     "tlačítkem \"Stáhnout soubor z internetu\"." +
                                     question});
    EXPECT_EQ(Sql("SELECT zip_name, zip_size, swf FROM [A-D] WHERE Název = 'Bludiště'"),
              TTexts{"bludiste.zip|977 bytů|" + archive});
    EXPECT_EQ(LabelText("lbl_nazev_souboru"), "bludiste.zip");
}

TEST_F(Browsing, RepairForgetsTheArchiveAndAddsNothingToAnEmptyTable) {
    Click(Form, "btn_Repair");
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_EQ(Sql("SELECT zip_name, zip_size, swf FROM [A-D] WHERE Název = 'Bludiště'"), TTexts{"||"});
    EXPECT_EQ(LabelText("lbl_nazev_souboru"), "není uložen v databázi");
    EXPECT_EQ(LabelText("lbl_velikost"), "0 kB");
    EXPECT_TRUE(IsEnabled("btn_download") && Command("Stáhnout").isEnabled());
    EXPECT_FALSE(IsEnabled("btn_upload") || Command("Nahrát na FTP").isEnabled());

    // Nothing is lost the second time, and nothing is asked.
    Click(Form, "btn_Repair");
    EXPECT_EQ(TakeMessages(), TTexts{});
    SelectTable("I-L");
    Click(Form, "btn_Repair");
    EXPECT_EQ(Sql("SELECT Inc FROM [I-L]"), TTexts{});
}

}  // namespace
}  // namespace zorvan
