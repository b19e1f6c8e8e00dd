#include "automation/ServerEndWatch.h"

#include "automation/CreateObject.h"
#include "automation/DBusConnection.h"
#include "automation/DBusValues.h"

#include <QCoreApplication>
#include <QDBusServiceWatcher>
#include <QTimer>

namespace win::automation {

struct ServerEndWatch::State {
    std::function<void()> ended;
    bool told = false;
    QDBusServiceWatcher watcher;
};

// Told as a message of its own: the handler may show a message box or end the watch, which
// it could not do inside the bus's dispatch.
void ServerEndWatch::tellLater(const std::weak_ptr<State>& weak) {
    QTimer::singleShot(0, QCoreApplication::instance(), [weak] {
        auto state = weak.lock();
        if (!state || state->told)
            return;
        state->told = true;
        // The handler may end the watch, and with it the state.
        const std::function<void()> ended = state->ended;
        state.reset();
        ended();
    });
}

ServerEndWatch::ServerEndWatch(const DispatchPtr& object, std::function<void()> ended) {
    const auto* remote = dynamic_cast<const dbus::RemoteReference*>(object.get());
    if (!remote)
        return;
    state_ = std::make_shared<State>();
    state_->ended = std::move(ended);
    // Its name on the bus (the unique one it answered with) leaves with the process.
    state_->watcher.setConnection(dbus::bus());
    state_->watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    state_->watcher.addWatchedService(remote->service());
    const std::weak_ptr<State> weak = state_;
    QObject::connect(&state_->watcher, &QDBusServiceWatcher::serviceUnregistered,
                     [weak] { tellLater(weak); });
    // It may have ended before the watch was in place.
    if (!ServerRunning(object))
        tellLater(weak);
}

ServerEndWatch::~ServerEndWatch() = default;

} // namespace win::automation
