#pragma once

#include "platform/ui/form.hpp"

namespace zorvan {

/// Asks whether the user is done with the game; it is accepted by "Ano".
class Tfrm_OK : public platform::TForm {
public:
    Tfrm_OK();

private:
    QLabel& lb_text = Add<QLabel>("lb_text");
    QPushButton& btn_ANo = Add<QPushButton>("btn_ANo", "Ano");
    QPushButton& btn_ne = Add<QPushButton>("btn_ne", "Ne");
};

}  // namespace zorvan
