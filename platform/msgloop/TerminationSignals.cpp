#include "msgloop/TerminationSignals.h"

#include "msgloop/MessageLoop.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace win {
namespace {

int gPipe[2] = {-1, -1};
// Written with the loop's pipe and never read, so that it stays readable for every poll.
int gArrived[2] = {-1, -1};
bool gRequested = false;

std::map<unsigned long, std::function<void(int)>>& watches() {
    static auto* table = new std::map<unsigned long, std::function<void(int)>>;
    return *table;
}

void onSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] auto written = write(gPipe[1], &byte, 1);
    written = write(gArrived[1], &byte, 1);
    errno = saved;
}

void deliver(int signal) {
    gRequested = true;
    std::vector<unsigned long> ids;
    for (const auto& [id, handler] : watches())
        ids.push_back(id);
    for (unsigned long id : ids) {
        auto it = watches().find(id);
        if (it == watches().end())
            continue;
        // The handler may end its own watch while it runs.
        auto handler = it->second;
        handler(signal);
    }
}

void readSignals() {
    unsigned char bytes[16];
    ssize_t n = 0;
    while ((n = read(gPipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            deliver(bytes[i]);
    }
}

bool openPipes() {
    if (gPipe[0] >= 0)
        return true;
    if (pipe2(gArrived, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(gArrived[0]);
        close(gArrived[1]);
        gArrived[0] = gArrived[1] = -1;
        return false;
    }
    EnsureMessageLoop();
    // Lives as long as the program, as the signal handlers do.
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, [] { readSignals(); });
    return true;
}

} // namespace

bool CatchTerminationSignals(std::initializer_list<int> which) {
    if (!openPipes())
        return false;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (int signal : which)
        all = sigaction(signal, &action, nullptr) == 0 && all;
    return all;
}

bool TerminationRequested() {
    return gRequested;
}

int TerminationDescriptor() {
    return gArrived[0];
}

TerminationWatch::TerminationWatch(std::function<void(int signal)> handler) {
    static unsigned long next = 0;
    id_ = ++next;
    watches().emplace(id_, std::move(handler));
}

TerminationWatch::~TerminationWatch() {
    watches().erase(id_);
}

} // namespace win
