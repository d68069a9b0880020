#pragma once

#include <cstdint>

#include "platform/ui/details_button.hpp"
#include "platform/ui/form.hpp"
#include "platform/ui/path_edit.hpp"
#include "platform/ui/progress_bar.hpp"
#include "suite/programs.hpp"

namespace zorvan {

/// The window of Restore: the user picks a backup, it takes the place of the games database, and the catalogue starts.
class Tfrm_restore : public platform::TForm {
public:
    explicit Tfrm_restore(TProgramStarter startProgram = StartProgram);

private:
    void btn_okClick();
    /// Ends the program; after a restore that was refused, the catalogue starts first.
    void btn_CloseClick();
    void RestoreProgress(std::int64_t done, std::int64_t total);

    platform::TFilenameEdit& fed = Add<platform::TFilenameEdit>("fed", "Zorvan archive (*.unc)");
    QPushButton& btn_ok = Add<QPushButton>("btn_ok", "OK");
    QPushButton& btn_Close = Add<QPushButton>("btn_Close", "Zrušit");
    platform::TDetailsButton& btn_podrobnosti = Add<platform::TDetailsButton>("btn_podrobnosti");
    platform::TProgressBar& pb_add = Add<platform::TProgressBar>("pb_add");
    /// The amount extracted.
    QLabel& Label1 = Add<QLabel>("Label1");

    TProgramStarter FStartProgram;
    bool FWasRefused = false;
};

}  // namespace zorvan
