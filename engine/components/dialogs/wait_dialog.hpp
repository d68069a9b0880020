#pragma once

#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>

#include "engine/components/user_interface.hpp"
#include "platform/ui/form.hpp"
#include "platform/ui/progress_bar.hpp"

namespace kes {

/// The progress of a long operation that runs on the thread of the windows. It appears only if the operation is still
/// in its first half after half a second. Seen or not, it keeps the user's keys and clicks from all other windows,
/// since their handlers would call the engine in the middle of its work.
class TfrmWait final : public platform::TForm, public TKESProgress {
public:
    /// With `showAtOnce` it is visible from the start, and again at every report.
    TfrmWait(const std::string& text, bool showAtOnce);
    ~TfrmWait() override;

    /// Lets the windows react; false once Abort has been pressed.
    bool Update(int percentDone) override;

private:
    /// Only the end of the operation closes it.
    bool FormCloseQuery(bool) override { return false; }
    void ShowFormOnTimer();
    void btnBgModeClick();
    void RestoreApplication();
    /// Watches the windows that Background Mode has minimised.
    bool eventFilter(QObject* window, QEvent* event) override;

    QLabel& lMessage = Add<QLabel>("lMessage");
    platform::TProgressBar& pb = Add<platform::TProgressBar>("pb");
    QPushButton& btnCancel = Add<QPushButton>("btnCancel", "Abort");
    QPushButton& btnBgMode = Add<QPushButton>("btnBgMode", "Background Mode");
    QTimer ShowTimer;

    bool FShowAtOnce;
    bool FTerminated = false;
    std::vector<QPointer<QWidget>> FMinimised;
};

}  // namespace kes
