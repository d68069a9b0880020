#include "generator/snippet_form.hpp"

#include <QFileDialog>
#include <QFontDatabase>

#include "platform/base/text.hpp"
#include "platform/system/file_replacement.hpp"
#include "platform/system/folders.hpp"

namespace zorvan {

using platform::Column;
using platform::Grow;
using platform::Labelled;
using platform::Row;
using platform::Stretch;

namespace {

/// Snippet files are in Windows-1250, with CR LF after every line.
void SaveSnippet(const QPlainTextEdit& memo, const std::filesystem::path& path) {
    QString text = memo.toPlainText();
    if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
    platform::WriteFile(path, platform::BytesOf(platform::ToAnsi(text.replace('\n', "\r\n").toStdString())));
}

}  // namespace

Tfrm_generate::Tfrm_generate()
    : TForm("Zorvan - HTML ",
            {.Width = 780, .Height = 620, .Resizable = true, .CloseButton = true, .StayOnTop = true}) {
    for (QPlainTextEdit* memo : {&mem_prispevek, &mem_game}) {
        memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setTabChangesFocus(true);
    }
    SetContent(Column(Grow(Labelled("HTML příspěvku", mem_prispevek), 3), Row(Stretch, btn_save_prispevek),
                      Grow(Labelled("HTML hry", mem_game), 2), Row(Stretch, sButton1)));

    platform::Connect(mem_prispevek, &QPlainTextEdit::textChanged, *this, &Tfrm_generate::mem_prispevekChange);
    platform::Connect(mem_game, &QPlainTextEdit::textChanged, *this, &Tfrm_generate::mem_gameChange);
    OnClick(btn_save_prispevek, &Tfrm_generate::btn_save_prispevekClick);
    OnClick(sButton1, &Tfrm_generate::sButton1Click);
}

void Tfrm_generate::SetSnippets(const TGameFolder& game, TPostLayout layout, const TLines& post, const TLines& frame) {
    FCopyStem = game.HtmlFolder() / (game.Name() + (layout == TPostLayout::Vertical ? "-svisle" : "-vodorovne"));
    mem_prispevek.setPlainText(platform::ToQString(platform::Join(post, "\n")));
    mem_game.setPlainText(platform::ToQString(platform::Join(frame, "\n")));
}

bool Tfrm_generate::FormCloseQuery(bool) {
    // A copy that cannot be written is no reason to keep the user here.
    platform::RunGuarded([this] { mem_prispevekChange(); });
    platform::RunGuarded([this] { mem_gameChange(); });
    return true;
}

void Tfrm_generate::mem_prispevekChange() {
    AutoSave(mem_prispevek, "-prispevek.html");
}

void Tfrm_generate::mem_gameChange() {
    AutoSave(mem_game, "-hra.html");
}

void Tfrm_generate::btn_save_prispevekClick() {
    SaveAs(mem_prispevek, "html-prispevek.html");
}

void Tfrm_generate::sButton1Click() {
    SaveAs(mem_game, "html-hra.html");
}

void Tfrm_generate::AutoSave(const QPlainTextEdit& memo, const char* kind) const {
    platform::CreateFolders(FCopyStem.parent_path());
    SaveSnippet(memo, FCopyStem.string() + kind);
}

void Tfrm_generate::SaveAs(const QPlainTextEdit& memo, const QString& defaultName) {
    const QString path = QFileDialog::getSaveFileName(this, {}, defaultName);
    if (!path.isEmpty()) SaveSnippet(memo, path.toStdString());
}

}  // namespace zorvan
