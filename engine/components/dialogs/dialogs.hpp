#pragma once

#include "engine/components/user_interface.hpp"

namespace kes {

/// While this object lives, the engine reaches the user through windows. It needs the application object, and the
/// engine must then be used on that object's thread.
class TKESDialogs final : public TKESUserInterface {
public:
    std::optional<std::string> AskPassword(const std::string& name) override;
    bool Confirm(const std::string& question) override;
    void Notify(TKESMessageKind kind, const std::string& text) override;
    std::unique_ptr<TKESProgress> BeginProgress(const std::string& text, bool showAtOnce) override;
    void ReportException(const std::exception& error) override;

private:
    TKESScopedUserInterface FInUse{*this};
};

}  // namespace kes
