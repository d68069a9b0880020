#pragma once

#include "engine/engine.hpp"
#include "platform/ui/details_button.hpp"
#include "platform/ui/form.hpp"
#include "platform/ui/path_edit.hpp"
#include "platform/ui/progress_bar.hpp"

namespace zorvan {

/// Backs the games database up into a folder that the user chooses.
class Tfrm_backup : public platform::TForm {
public:
    explicit Tfrm_backup(kes::TKESDatabase& database);

private:
    bool FormCloseQuery(bool /*accepted*/) override { return btn_cancel.isEnabled(); }
    void btn_okClick();
    /// While a backup runs, all that the user can do is show and hide its progress.
    void SetBusy(bool busy);

    platform::TDirectoryEdit& d_path = Add<platform::TDirectoryEdit>("d_path");
    QPushButton& btn_ok = Add<QPushButton>("btn_ok", "OK");
    QPushButton& btn_cancel = Add<QPushButton>("btn_cancel", "Zrušit");
    platform::TDetailsButton& btn_podrobnosti = Add<platform::TDetailsButton>("btn_podrobnosti");
    platform::TProgressBar& pb_add = Add<platform::TProgressBar>("pb_add");
    platform::TProgressBar& pb_copy = Add<platform::TProgressBar>("pb_copy");

    kes::TKESDatabase& LDatabase;
};

}  // namespace zorvan
