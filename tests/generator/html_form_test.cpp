#include "generator/html_form.hpp"

#include <QFontDatabase>
#include <QFontDialog>

#include "suite/hand_off.hpp"
#include "tests/support/desktop/fake_starter.hpp"
#include "tests/support/desktop/window_test.hpp"
#include "tests/support/fake_clock.hpp"
#include "tests/support/files.hpp"

namespace zorvan {
namespace {

using test::Click;
using test::FileContent;
using test::FilesBelow;
using test::Find;
using test::TMessages;
using TNames = std::vector<std::string>;

class Generator : public test::TWindowTest {
protected:
    Generator() {
        SaveHandOff({.Folder = "had", .Name = "Žlutý had", .WebFolder = "hry", .Publication = "{A}"});
        SaveUploadedFiles("{A}", {"l.jpg", "m.jpg", "s.jpg", "had.swf"});
        test::PutFile(UploadFolder() / "had/had.swf", "");
    }

    std::string Text(const char* edit) const { return Find<QLineEdit>(Form, edit).text().toStdString(); }

    void Generate() {
        WhenDialogOpens([](QDialog& view) { view.close(); });
        Click(Form, "Generovat");
    }

    void End(const char* answer) {
        WhenDialogOpens([answer](QDialog& question) { Click(question, answer); });
        Click(Form, "btn_End");
    }

    void ChooseFont(const char* field, const char* style, bool underline) {
        WhenDialogOpens([&](QDialog& dialog) {
            QFont font = QFontDatabase::font("DejaVu Serif", style, 12);
            font.setUnderline(underline);
            dynamic_cast<QFontDialog&>(dialog).setCurrentFont(font);
            dialog.accept();
        });
        Click(Form, field);
    }

    std::filesystem::path Copies = ProductFolder() / "HTML/had";
    test::TFakeStarter Starter;
    Tfrm_html Form{"{A}", std::ref(Starter)};
};

TEST_F(Generator, RemovesTheUnpackedGameAndShowsItsAddresses) {
    test::Show(Form);
    EXPECT_EQ(FilesBelow(UploadFolder()), TNames{"upload.dat"});
    EXPECT_EQ(Text("url_prispevek"), "http://<vase domena>/hry/had");
    EXPECT_EQ(Text("url_game"), Text("ed_domain") + "/hry/had/had.swf");
    test::Type(Find<QLineEdit>(Form, "ed_domain"), "https://web.cz");
    EXPECT_EQ(Text("url_game"), "https://web.cz/hry/had/had.swf");
}

TEST_F(Generator, KeepsACopyOfBothSnippetsForEachLayout) {
    test::Show(Form);
    Generate();
    Click(Form, "rb_vodorovne");
    Click(Form, "large");
    test::Type(Find<QLineEdit>(Form, "instrukce_color"), "Teal");
    Generate();

    EXPECT_EQ(FilesBelow(Copies), (TNames{"had-svisle-hra.html", "had-svisle-prispevek.html", "had-vodorovne-hra.html",
                                          "had-vodorovne-prispevek.html"}));
    const std::string vertical = FileContent(Copies / "had-svisle-prispevek.html");
    EXPECT_TRUE(vertical.starts_with("<table style=\"Width: 100px;\" align=\"Left\" border=\"1\">\r\n <tbody>\r\n"));
    EXPECT_TRUE(vertical.ends_with("</table>\r\n"));
    EXPECT_NE(vertical.find("<strong>\x8Elut\xFD had</strong>"), std::string::npos);
    const std::string horizontal = FileContent(Copies / "had-vodorovne-prispevek.html");
    EXPECT_TRUE(horizontal.starts_with("<table align"));
    EXPECT_NE(horizontal.find("/l.jpg"), std::string::npos);
    EXPECT_NE(horizontal.find("<p>\r\n     <span style=\"color: Teal;"), std::string::npos);
    EXPECT_FALSE(Form.isMinimized());
}

TEST_F(Generator, SavesEditedSnippetsAtOnceAndWhereTheUserWants) {
    test::Show(Form);
    WhenDialogOpens([&](QDialog& view) {
        test::Type(Find<QPlainTextEdit>(view, "mem_game"), "a\nč");
        EXPECT_EQ(FileContent(Copies / "had-svisle-hra.html"), "a\r\n\xE8\r\n");
        WhenAskedForPath(User.Home() / "hra.html");
        Click(view, "sButton1");
        WhenAskedForPath(User.Home() / "post.html");
        Click(view, "btn_save_prispevek");
        view.close();
    });
    Click(Form, "Generovat");
    EXPECT_EQ(FileContent(User.Home() / "hra.html"), "a\r\n\xE8\r\n");
    EXPECT_EQ(FileContent(User.Home() / "post.html"), FileContent(Copies / "had-svisle-prispevek.html"));
}

TEST_F(Generator, ShowsTheSnippetsEvenWhenTheCopiesCannotBeWritten) {
    test::PutFile(ProductFolder() / "HTML", "in the way");
    test::Show(Form);
    WhenDialogOpens([&](QDialog& view) {
        EXPECT_TRUE(Find<QPlainTextEdit>(view, "mem_game").toPlainText().startsWith("<iframe"));
        EXPECT_TRUE(view.close());
    });
    Click(Form, "Generovat");
    EXPECT_TRUE(WaitForMessage().starts_with("Cannot create"));
}

TEST_F(Generator, TakesAStyleFromTheFontDialogOnlyWhenItIsASingleOne) {
    test::Show(Form);
    ChooseFont("popis_font_size", "Book", false);
    EXPECT_EQ(Text("popis_font_name") + ", " + Text("popis_font_size"), "DejaVu Serif, 12");
    EXPECT_EQ(Text("popis_font_style"), "Styl písma");
    ChooseFont("popis_font_name", "Book", true);
    EXPECT_EQ(Text("popis_font_style"), "Underline");
    ChooseFont("popis_font_style", "Bold", true);
    EXPECT_EQ(Text("popis_font_style"), "Underline");
    ChooseFont("nazev_font_name", "Bold", false);
    EXPECT_EQ(Text("nazev_font_style"), "Bold");
    EXPECT_EQ(Text("instrukce_font_name"), "Název písma");
}

TEST_F(Generator, EndsTheChainOnlyWhenConfirmedAndTheCatalogueStarts) {
    test::Show(Form);
    WhenDialogOpens([&](QDialog& question) {
        const std::string text = Find<QLabel>(question, "lb_text").text().toStdString();
        const std::string folder = (Copies.parent_path() / "<nazev-hry>").string();
        EXPECT_NE(text.find("Program uloží záložní soubory do datové složky \"" + folder + "\".\n"), text.npos) << text;
        Click(question, "btn_ne");
    });
    Click(Form, "btn_End");
    Starter.Fails = true;
    End("btn_ANo");
    EXPECT_EQ(TakeMessages(), TMessages{"cannot start"});
    EXPECT_TRUE(Form.isVisible() && !Form.isMinimized());
    EXPECT_TRUE(exists(HandOffFile()));

    Starter.Fails = false;
    End("btn_ANo");
    EXPECT_EQ(Starter.Started, std::vector{TProgram::Catalogue});
    EXPECT_FALSE(exists(HandOffFile()));
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(Generator, DeletesNothingAndEndsWithoutTheHandOffFile) {
    remove(HandOffFile());
    test::Show(Form);
    EXPECT_EQ(TakeMessages(), TMessages{NoHandOff});
    EXPECT_EQ(FilesBelow(UploadFolder()), TNames{"had/had.swf"});
    EXPECT_FALSE(Form.isVisible());
}

TEST_F(Generator, TouchesNothingForAFolderNameThatIsAPath) {
    SaveHandOff({.Folder = "..", .Publication = "{A}"});
    test::Show(Form);
    Click(Form, "Generovat");
    EXPECT_EQ(TakeMessages(), TMessages(2, "Neplatný název složky hry: \"..\""));
    EXPECT_EQ(FilesBelow(ProductFolder()), (TNames{"upload.lock", "upload/had/had.swf", "upload/upload.dat"}));
}

/// Another catalogue's publication, of the game "jiná", as it took the hand-off over.
void HandOverAnotherGame() {
    SaveHandOff(
        {.Password = "heslo B", .Folder = "jina", .Name = "Jiná hra", .WebFolder = "hry", .Publication = "{B}"});
    test::PutFile(UploadFolder() / "jina/jina.swf", "");
}

const std::string TakenOver = "Soubor upload.dat mezitím převzalo publikování jiné hry (\"Jiná hra\").";

TEST_F(Generator, LeavesAloneAPublicationThatTookTheHandOffBeforeItStarted) {
    HandOverAnotherGame();
    const std::string handOff = FileContent(HandOffFile());
    test::Show(Form);
    const TMessages messages = TakeMessages();
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_TRUE(messages[0].starts_with(TakenOver)) << messages[0];
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(FileContent(HandOffFile()), handOff);
    EXPECT_EQ(FilesBelow(UploadFolder()), (TNames{"had/had.swf", "jina/jina.swf", "upload.dat"}));
}

TEST_F(Generator, LeavesAloneAPublicationThatTookTheHandOffWhileItRan) {
    test::Show(Form);
    HandOverAnotherGame();
    const std::string handOff = FileContent(HandOffFile());
    Click(Form, "Generovat");
    End("btn_ANo");
    const TMessages messages = TakeMessages();
    ASSERT_EQ(messages.size(), 2U);
    for (const std::string& message : messages) EXPECT_TRUE(message.starts_with(TakenOver)) << message;
    EXPECT_FALSE(exists(Copies.parent_path() / "jina"));
    EXPECT_EQ(FileContent(HandOffFile()), handOff);
    EXPECT_EQ(FilesBelow(UploadFolder()), (TNames{"jina/jina.swf", "upload.dat"}));
}

TEST_F(Generator, WaitsForTheLockOfThePublicationAndEndsWithoutIt) {
    test::TFakeClock clock;
    std::optional<TPublicationLock> upload = TPublicationLock::TryTake();
    test::Show(Form);
    EXPECT_EQ(TakeMessages(), TMessages{"HTML tagy nyní nelze generovat: publikování jiné hry drží soubor upload.dat a "
                                        "ještě neskončilo."});
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(FilesBelow(UploadFolder()), (TNames{"had/had.swf", "upload.dat"}));
}

}  // namespace
}  // namespace zorvan
