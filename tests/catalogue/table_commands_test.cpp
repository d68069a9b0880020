#include "catalogue/game_table.hpp"
#include "platform/base/format.hpp"
#include "tests/catalogue/catalogue_test.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::Click;

class TableCommands : public TCatalogueTest {
protected:
    void Rename(const char* newName) {
        WhenDialogOpens([newName](QDialog& dialog) {
            test::Type(test::Find<QLineEdit>(dialog, "eTableName"), newName);
            Click(dialog, "BitBtn1");
        });
        Choose("Přejmenovat", "db_list");
    }

    void SendRow(const char* command, const char* target) {
        WhenDialogOpens([target](QDialog& dialog) {
            auto& tables = test::Find<QComboBox>(dialog, "cb_tab");
            tables.setCurrentText("U-Z");
            EXPECT_FALSE(test::Find<QWidget>(dialog, "btn_ok").isEnabled());
            tables.setCurrentText(target);
            Click(dialog, "btn_ok");
        });
        Choose(command, "grid");
    }

    std::string Structure() {
        std::string text;
        for (const kes::TKESAdvFieldDef& field : Dm.tab.AdvFieldDefs()) {
            text += platform::Format("%s %d %d %d %d;", field.Name, field.DataType, field.Size, field.BLOBBlockSize,
                                     field.BLOBCompressionAlgorithm);
        }
        for (const platform::TIndexDef& index : Dm.tab.IndexDefs()) text += index.Name + ' ' + index.Fields;
        return text;
    }

    static constexpr const char* Copy = "Kopírovat řádek do jiné tabulky";
    static constexpr const char* Move = "Přesunout řádek do jiné tabulky";
};

TEST_F(TableCommands, CreateRenameAndDropATableLikeTheInstalledOnes) {
    const std::string installed = Structure();
    Choose("Vytvořit");
    EXPECT_EQ(Tables(), (TTexts{"A-D", "E-H", "I-L", "M-P", "New_Tab", "Q-T", "U-Z"}));
    SelectTable("New_Tab");
    EXPECT_EQ(Structure(), installed);

    Rename("chůze");
    EXPECT_EQ(LabelText("lbSelectedTable"), "A-D");
    SelectTable("chůze");
    Rename("Chůze");
    EXPECT_EQ(Tables(), (TTexts{"A-D", "E-H", "Chůze", "I-L", "M-P", "Q-T", "U-Z"}));

    SelectTable("Chůze");
    Choose("Smazat");
    EXPECT_EQ(Tables().size(), 6U);
    EXPECT_EQ(SelectedGame(), "Bludiště");
    EXPECT_EQ(TakeMessages(), TTexts{DropTableQuestion("Chůze", 0)});
}

TEST_F(TableCommands, DropAsksFirstAndKeepsTheTableWithItsGamesOnNo) {
    Choose("Vytvořit");
    Sql("INSERT INTO New_Tab (Název) VALUES ('Had'); INSERT INTO New_Tab (Název) VALUES ('Žabák')");
    SelectTable("New_Tab");
    Answer = QMessageBox::No;
    Choose("Smazat");
    EXPECT_EQ(TakeMessages(), TTexts{"Smazat tabulku \"New_Tab\"? Z databáze se natrvalo smaže i se všemi hrami, "
                                     "které obsahuje (počet her: 2). Vrátit je lze jen obnovou databáze ze zálohy."});
    EXPECT_EQ(DefaultAnswer, QMessageBox::No);
    EXPECT_EQ(Tables().size(), 7U);
    EXPECT_EQ(LabelText("lbSelectedTable"), "New_Tab");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM New_Tab"), TTexts{"2"});

    Answer = QMessageBox::Yes;
    Choose("Smazat", "db_list");
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_EQ(Tables().size(), 6U);
}

TEST_F(TableCommands, KeepThePasswordThatOpenedTheDatabase) {
    test::PutFile(PasswordFile(), "[Database]\nPassword=another\n");
    Choose("Vytvořit");
    EXPECT_EQ(Tables().size(), 7U);
}

TEST_F(TableCommands, RefuseProtectedTablesAndBadNames) {
    SelectTable("E-H");
    Choose("Přejmenovat");
    Choose("Smazat", "db_list");
    EXPECT_EQ(TakeMessages(), (TTexts{"Nelze přejmenovat tabulku \"E-H\"", "Nelze odstranit tabulku \"E-H\""}));

    Choose("Vytvořit");
    Choose("Vytvořit");
    EXPECT_EQ(WaitForMessage(),
              "Tabulku nelze vytvořit: tabulka \"New_Tab\" už v databázi je. Nejprve ji přejmenujte, "
              "nebo zvolte jiný název.");

    SelectTable("New_Tab");
    Rename("a-d");
    EXPECT_EQ(TakeMessages(), TTexts{TableNameTaken("přejmenovat", "a-d")});
    EXPECT_TRUE(Dm.tab.Active());
    EXPECT_EQ(Dm.tab.TableName(), "New_Tab");

    WhenDialogOpens([](QDialog& dialog) {
        test::Find<QLineEdit>(dialog, "eTableName").clear();
        Click(dialog, "BitBtn1");
        EXPECT_TRUE(dialog.isVisible());
        Click(dialog, "BitBtn2");
    });
    Choose("Přejmenovat");
    EXPECT_EQ(TakeMessages(),
              TTexts{"Název tabulky nesmí být prázdný. Napište nový název, nebo okno zavřete tlačítkem Zrušit."});
}

TEST_F(TableCommands, DroppingATableThatDoesNotOpenSparesTheOpenOne) {
    Sql("CREATE TABLE dictionary (a INTEGER)");
    Choose("Vytvořit");
    SelectTable("New_Tab");
    SelectTable("dictionary");
    EXPECT_EQ(LabelText("lbSelectedTable"), "New_Tab");
    Choose("Smazat", "db_list");
    EXPECT_EQ(Tables().size(), 8U);
    EXPECT_EQ(TakeMessages(),
              TTexts{"Smazala by se otevřená tabulka \"New_Tab\", ne označená \"dictionary\". Tabulku s názvem "
                     "\"dictionary\" katalog neotevírá, a proto ji smazat neumí. Smažte ji příkazem DROP TABLE "
                     "[dictionary] ve skriptu pro zorvan-mkdb, jako se hry přidávají."});
    Sql("DROP TABLE [dictionary]");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM [A-D]"), TTexts{"2"});
}

TEST_F(TableCommands, AClosedTableIsNotNamedAndTheCommandsThatNeedOneSaySo) {
    const std::string noTable = "Není otevřena žádná tabulka. Otevřete ji kliknutím v seznamu.";
    Choose("Vytvořit");
    SendRow(Copy, "New_Tab");
    EXPECT_EQ(LabelText("lbSelectedTable"), "");
    Click(Form, "btn_Repair");
    Choose("Přejmenovat");
    Choose("Smazat");
    Choose(Copy, "grid");
    Choose("Upravit popis", "mem_popis");
    Choose("Změnit obrázek", "db_image");
    Control<QComboBox>("db_cb").setCurrentIndex(1);
    test::Type(Control<QLineEdit>("ed_find"), "B");
    EXPECT_EQ(TakeMessages(), TTexts(7, noTable));

    SelectTable("A-D");
    EXPECT_EQ(LabelText("lbSelectedTable"), "A-D");
    // A table that another program has dropped does not open, and is not named either.
    Sql("DROP TABLE New_Tab");
    SelectTable("New_Tab");
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_EQ(LabelText("lbSelectedTable"), "");
    Choose("Smazat");
    EXPECT_EQ(TakeMessages(), TTexts{"Tabulku, kterou chcete smazat, nejprve otevřete kliknutím v seznamu."});
}

TEST_F(TableCommands, CopyAndMoveCarryTheWholeGameUnderANewNumber) {
    const std::string columns =
        "SELECT Název, Popis, Instrukce, Šířka, Výška, [Malý náhled], [Střední náhled], [Velký náhled], File, swf, "
        "Folder, "
        "zip_name, zip_size FROM ";
    Sql("UPDATE [A-D] SET File = 'http://example.com/hra.zip'");
    const TTexts games = Sql(columns + "[A-D] ORDER BY Název");
    Choose("Vytvořit");

    test::Press(Grid, Qt::Key_Down);
    SendRow(Copy, "New_Tab");
    EXPECT_EQ(ShownGames(), TTexts{}) << "no table is open until one is selected";
    SelectTable("A-D");
    SendRow(Move, "New_Tab");

    EXPECT_EQ(Sql(columns + "New_Tab ORDER BY Název"), games);
    EXPECT_EQ(Sql("SELECT Název, Inc FROM New_Tab ORDER BY Inc"), (TTexts{"Cihličky|1", "Bludiště|2"}));
    EXPECT_EQ(Sql("SELECT Název FROM [A-D]"), TTexts{"Cihličky"});
}

TEST_F(TableCommands, AMoveWithoutATargetOrWithoutAGameChangesNothing) {
    SendRow(Move, "nikam");
    EXPECT_EQ(TakeMessages().size(), 1U);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM [A-D]"), TTexts{"2"});

    // No dialog opens: the fixture would object.
    SelectTable("I-L");
    Choose(Move);
    EXPECT_EQ(TakeMessages(), TTexts{});
}

}  // namespace
}  // namespace zorvan
