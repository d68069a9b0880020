#include "tests/support/desktop/virtual_desktop.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/base/text.hpp"

namespace test {
namespace {

/// Runs a question to xdotool, which fails and complains when no window fits. The answer then has no lines.
std::vector<std::string> Ask(const std::vector<std::string>& question) {
    std::vector<std::string> command = {"sh", "-c", "exec xdotool \"$@\" 2>/dev/null", "sh"};
    command.insert(command.end(), question.begin(), question.end());
    return platform::Split(TChildProcess(command).ReadAll(), '\n');
}

}  // namespace

// -r turns off the repeating of a key, which on a busy machine may stay down for long.
TVirtualDesktop::TVirtualDesktop()
    : FServer({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-noreset", "-r"}),
      FDisplay("DISPLAY", ":" + FServer.ReadLine()),
      FWindowManager({"openbox", "--sm-disable", "--startup", "echo ready"}) {
    for (std::string line; line != "ready";) {
        line = FWindowManager.ReadLine();
        if (line.empty()) throw std::runtime_error("The window manager has not started");
    }
    // Out of the way of menus, which follow the mouse.
    RunCommand({"xdotool", "mousemove", "0", "0"});
}

std::string TVirtualDesktop::ActiveCaption() const {
    const auto lines = Ask({"getwindowfocus", "getwindowname"});
    return lines.empty() ? "" : lines.front();
}

bool TVirtualDesktop::IsShowing(const std::string& caption) const {
    // A search by name would miss menus.
    return std::ranges::count(Ask({"search", "--onlyvisible", "--class", ".", "getwindowname", "%@"}), caption) > 0;
}

void TVirtualDesktop::Press(const std::string& keys) const {
    std::vector<std::string> command = platform::Split(keys, ' ');
    command.insert(command.begin(), {"xdotool", "key"});
    RunCommand(command);
}

void TVirtualDesktop::Type(const std::string& text) const {
    RunCommand({"xdotool", "type", "--delay", "1", "--", text});
}

void TVirtualDesktop::Restore(const std::string& caption) const {
    RunCommand({"xdotool", "search", "--name", "^" + caption + "$", "windowactivate"});
}

}  // namespace test
