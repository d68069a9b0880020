#include "platform/ui/events.hpp"

#include <exception>
#include <memory>

#include <QCoreApplication>

#include "platform/ui/message_box.hpp"

namespace platform {
namespace {

class TEventWatcher : public QObject {
public:
    TEventWatcher(QEvent::Type type, std::function<void()> handler) : FType(type), FHandler(std::move(handler)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // Queued, so that the control has dealt with the event, and so that a dying control calls nobody.
        if (event->type() == FType) {
            QMetaObject::invokeMethod(
                this, [this] { RunGuarded(FHandler); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QEvent::Type FType;
    std::function<void()> FHandler;
};

}  // namespace

void RunGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void AfterEvent(QObject& target, QEvent::Type type, std::function<void()> handler) {
    auto watcher = std::make_unique<TEventWatcher>(type, std::move(handler));
    target.installEventFilter(watcher.get());
    watcher.release()->setParent(&target);
}

void PostToUiThread(std::function<void()> action) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [action = std::move(action)] { RunGuarded(action); }, Qt::QueuedConnection);
}

void ProcessMessages() {
    QCoreApplication::processEvents();
}

void ProcessPainting() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace platform
