#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QEvent>
#include <QObject>

namespace platform {

/// The default handler: runs `action`, shows an error that escapes it and lets the program go on. An exception must
/// not travel through Qt, so everything that Qt calls goes through here.
void RunGuarded(const std::function<void()>& action);

/// Calls `handler`, under the default handler, whenever `sender` raises `signal` and for as long as `receiver` lives.
/// The handler takes no arguments; it is a function or a member function of `receiver`.
template <typename TSender, typename TSignal, typename TReceiver, typename THandler>
void Connect(const TSender& sender, TSignal signal, TReceiver& receiver, THandler handler) {
    if constexpr (std::is_member_function_pointer_v<THandler>) {
        Connect(sender, signal, receiver, [&receiver, handler] { (receiver.*handler)(); });
    } else {
        QObject::connect(&sender, signal, &receiver, [handler = std::move(handler)] { RunGuarded(handler); });
    }
}

/// Calls `handler`, under the default handler, after each event of that type for `target`: for what a control has no
/// signal for, such as a click into an edit or the loss of the focus.
void AfterEvent(QObject& target, QEvent::Type type, std::function<void()> handler);

/// Has the message loop run `action` under the default handler. May be called from any thread.
void PostToUiThread(std::function<void()> action);

/// Lets windows paint, timers fire and the user act, in the middle of a long piece of work.
void ProcessMessages();

/// As ProcessMessages, but the user's keys and clicks wait: for work that no command may interrupt.
void ProcessPainting();

}  // namespace platform
