#pragma once

#include <filesystem>

#include <QPlainTextEdit>

#include "generator/snippets.hpp"
#include "platform/ui/form.hpp"
#include "suite/product_folder.hpp"

namespace zorvan {

/// Shows the two snippets and lets the user edit and save them. A copy of each in the game's HTML folder follows every
/// change.
class Tfrm_generate : public platform::TForm {
public:
    Tfrm_generate();

    void SetSnippets(const TGameFolder& game, TPostLayout layout, const TLines& post, const TLines& frame);

private:
    bool FormCloseQuery(bool accepted) override;
    void mem_prispevekChange();
    void mem_gameChange();
    void btn_save_prispevekClick();
    void sButton1Click();
    void AutoSave(const QPlainTextEdit& memo, const char* kind) const;
    void SaveAs(const QPlainTextEdit& memo, const QString& defaultName);

    QPlainTextEdit& mem_prispevek = Add<QPlainTextEdit>("mem_prispevek");
    QPushButton& btn_save_prispevek = Add<QPushButton>("btn_save_prispevek", "Uložit HTML tag příspěvku");
    QPlainTextEdit& mem_game = Add<QPlainTextEdit>("mem_game");
    QPushButton& sButton1 = Add<QPushButton>("sButton1", "Uložit HTML tag hry");

    /// The paths of the copies, up to the kind of snippet.
    std::filesystem::path FCopyStem;
};

}  // namespace zorvan
