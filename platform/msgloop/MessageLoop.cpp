#include "msgloop/MessageLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <map>
#include <memory>
#include <thread>

namespace win {
namespace {

struct TimerEntry {
    std::unique_ptr<QTimer> timer;
    TIMERPROC callback;
};

// Timers of the (one) thread that owns the event loop.
std::map<UINT_PTR, TimerEntry>& timers() {
    static std::map<UINT_PTR, TimerEntry> table;
    return table;
}

UINT_PTR nextTimerId = 1;

void fire(UINT_PTR id) {
    auto it = timers().find(id);
    if (it == timers().end())
        return;
    // The callback may kill its own timer (and so destroy the stored function) while it runs.
    TIMERPROC callback = it->second.callback;
    callback(id);
}

} // namespace

void EnsureMessageLoop() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "zq";
    static char* argv[] = {name, nullptr};
    // Lives as long as the program: Qt wants one application object for the whole run.
    new QCoreApplication(argc, argv);
}

UINT_PTR SetTimer(UINT intervalMs, TIMERPROC callback) {
    EnsureMessageLoop();
    UINT_PTR id = nextTimerId++;
    if (nextTimerId == 0)
        nextTimerId = 1;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(intervalMs));
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, [id] { fire(id); });
    timer->start();
    timers()[id] = TimerEntry{std::move(timer), std::move(callback)};
    return id;
}

BOOL KillTimer(UINT_PTR timerId) {
    auto it = timers().find(timerId);
    if (it == timers().end())
        return FALSE;
    it->second.timer->stop();
    // It may be the timer whose signal is being delivered right now.
    it->second.timer.release()->deleteLater();
    timers().erase(it);
    return TRUE;
}

void PumpMessages() {
    EnsureMessageLoop();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool WaitMessage(std::chrono::milliseconds timeout) {
    EnsureMessageLoop();
    bool expired = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [&expired] { expired = true; });
    deadline.start(static_cast<int>(timeout.count()));
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (;;) {
        QCoreApplication::sendPostedEvents();
        bool dispatched = dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        if (expired)
            return false;
        if (dispatched)
            return true;
    }
}

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace win
