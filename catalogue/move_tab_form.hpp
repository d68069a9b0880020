#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QComboBox>

#include "platform/ui/form.hpp"

namespace zorvan {

enum class TRowCommand : std::uint8_t { Copy, Move };

/// Asks to which table a game is to be copied or moved.
class Tfrm_move_tab : public platform::TForm {
public:
    struct TQuestion {
        TRowCommand Command;
        QString SourceTable;
        QString Game;
        QStringList Tables;
    };

    Tfrm_move_tab();

    /// The name of the target, which the user may have typed; nothing when the dialog is cancelled.
    std::optional<std::string> Ask(const TQuestion& question, TForm& mainForm);

private:
    void cb_tabChange();

    QLabel& lb1 = Add<QLabel>("lb1");
    QLabel& lb_tab = Add<QLabel>("lb_tab");
    QLabel& lb2 = Add<QLabel>("lb2");
    QLabel& lb_game = Add<QLabel>("lb_game");
    QLabel& lb_target = Add<QLabel>("lb_target");
    QComboBox& cb_tab = Add<QComboBox>("cb_tab");
    QPushButton& btn_ok = Add<QPushButton>("btn_ok", "OK");
    QPushButton& btn_cancel = Add<QPushButton>("btn_cancel", "Zrušit");
};

}  // namespace zorvan
