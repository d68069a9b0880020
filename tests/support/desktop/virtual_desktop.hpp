#pragma once

#include <string>

#include "tests/support/desktop/child_process.hpp"
#include "tests/support/new_user.hpp"

namespace test {

/// An X display with a window manager, to which $DISPLAY points while the object lives, and a user at its keyboard.
/// Keys reach a window in the order in which they were made, however slow its program is.
class TVirtualDesktop {
public:
    TVirtualDesktop();

    /// The caption of the window that has the keyboard; empty when none has.
    std::string ActiveCaption() const;
    /// Whether a window of that caption is on the screen, and not minimised.
    bool IsShowing(const std::string& caption) const;

    /// Keys by their X names, with blanks between them: "Tab shift+Tab ctrl+a Return".
    void Press(const std::string& keys) const;
    /// ASCII only: for other letters the keyboard is remapped for a moment, which a slow program would miss.
    void Type(const std::string& text) const;
    /// Brings a minimised window back, as a click on the task bar would.
    void Restore(const std::string& caption) const;

private:
    TChildProcess FServer;
    TScopedVariable FDisplay;
    TScopedVariable FQtPlatform{"QT_QPA_PLATFORM", "xcb"};
    platform::TTemporaryFolder FRuntimeFolder;
    TScopedVariable FRuntimeVariable{"XDG_RUNTIME_DIR", FRuntimeFolder.Path()};
    /// Keeps the programs from joining, or starting, a session bus.
    TScopedVariable FSessionBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
    /// Captions are passed in the encoding of the locale.
    TScopedVariable FLocale{"LC_ALL", "C.UTF-8"};
    TChildProcess FWindowManager;
};

}  // namespace test
