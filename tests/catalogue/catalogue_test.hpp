#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/main_form.hpp"
#include "tests/catalogue/installation.hpp"
#include "tests/support/desktop/fake_starter.hpp"
#include "tests/support/desktop/window_test.hpp"

namespace zorvan {

/// A user who has just installed the programs. "A-D" holds the sample games Bludiště and Cihličky, and "I-L" none.
class TInstalledCatalogueTest : public test::TWindowTest {
protected:
    TInstalledCatalogueTest();

    kes::TKESEngine Engine;
    Tdm Dm;
    test::TFakeStarter Starter;
    Tfrm_main Form{Dm, std::ref(Starter)};
};

/// The same with the first run behind them and the catalogue on the screen.
class TCatalogueTest : public TInstalledCatalogueTest {
protected:
    TCatalogueTest();

    template <class TControl>
    TControl& Control(const char* name) {
        return test::Find<TControl>(Form, name);
    }
    /// The command of that caption in the menu bar or, given a control, in its pop-up menu.
    QAction& Command(const char* caption, const char* controlName = "mm");
    void Choose(const char* caption, const char* controlName = "mm") { Command(caption, controlName).trigger(); }
    void SelectTable(const char* name);
    /// Types at the end of a memo's text.
    void Append(const char* memoName, const char* text);

    TTexts Tables();
    /// The first column of the grid.
    TTexts ShownGames();
    std::string SelectedGame();
    std::string LabelText(const char* name) { return Control<QLabel>(name).text().toStdString(); }
    bool IsEnabled(const char* name) { return Control<QWidget>(name).isEnabled(); }

    platform::TDBGrid& Grid = Control<platform::TDBGrid>("grid");
};

}  // namespace zorvan
