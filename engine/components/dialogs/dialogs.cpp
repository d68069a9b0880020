#include "engine/components/dialogs/dialogs.hpp"

#include "engine/components/dialogs/password_dialog.hpp"
#include "engine/components/dialogs/wait_dialog.hpp"
#include "platform/ui/message_box.hpp"

namespace kes {

std::optional<std::string> TKESDialogs::AskPassword(const std::string& name) {
    return ShowPasswordDialog(name);
}

bool TKESDialogs::Confirm(const std::string& question) {
    return platform::Confirm(question);
}

void TKESDialogs::Notify(TKESMessageKind kind, const std::string& text) {
    if (kind == TKESMessageKind::Warning) {
        platform::ShowWarning(text);
    } else {
        platform::ShowMessage(text);
    }
}

std::unique_ptr<TKESProgress> TKESDialogs::BeginProgress(const std::string& text, bool showAtOnce) {
    return std::make_unique<TfrmWait>(text, showAtOnce);
}

void TKESDialogs::ReportException(const std::exception& error) {
    platform::ShowException(error);
}

}  // namespace kes
