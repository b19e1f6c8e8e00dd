#include "office/OfficeWatchdog.h"

#include "msgloop/TerminationSignals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zq::office::watchdog {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Time the process gets to end by itself once its last client has gone.
constexpr std::chrono::seconds kOrphanGrace{5};

void drain(int fd) {
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

class Watchdog {
public:
    static Watchdog& instance() {
        // Never destroyed: its thread serves until the process ends.
        static Watchdog* watchdog = new Watchdog();
        return *watchdog;
    }

    void addOffice(pid_t leader, pid_t client, const fs::path& profile) {
        std::lock_guard lock(mutex_);
        offices_[leader] = {client, profile};
    }
    void removeOffice(pid_t leader) {
        std::lock_guard lock(mutex_);
        offices_.erase(leader);
    }
    void killOffice(pid_t leader) {
        std::lock_guard lock(mutex_);
        killLocked(leader);
    }

    int arm(pid_t leader, Clock::time_point at) {
        std::lock_guard lock(mutex_);
        const int id = nextDeadline_++;
        deadlines_[id] = {leader, at, false};
        wake();
        return id;
    }
    bool passed(int id) {
        std::lock_guard lock(mutex_);
        const auto found = deadlines_.find(id);
        return found != deadlines_.end() && found->second.passed;
    }
    void disarm(int id) {
        std::lock_guard lock(mutex_);
        deadlines_.erase(id);
    }

    // `arrived` turns readable once the process is asked to end (TerminationSignals.h).
    void endOnTermination(int arrived) {
        std::lock_guard lock(mutex_);
        termination_ = arrived;
        wake();
    }

    void watchClient(pid_t client) {
        std::lock_guard lock(mutex_);
        const auto known = clients_.find(client);
        // A client seen leaving may be another process by now, under the same id.
        if (client <= 0 || (known != clients_.end() && known->second >= 0))
            return;
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, client, 0));
        if (fd < 0 && errno != ESRCH) {
            // This kernel cannot watch it: the office then ends with this process only.
            return;
        }
        clients_[client] = fd;
        endAt_.reset();
        if (fd < 0)
            clientGoneLocked(client);
        wake();
    }

private:
    struct Office {
        pid_t client = 0;
        fs::path profile;
    };
    struct Bound {
        pid_t leader = -1;
        Clock::time_point at;
        bool passed = false;
    };

    Watchdog() {
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0)
            wake_[0] = wake_[1] = -1;
        std::thread([this] { run(); }).detach();
    }

    void wake() {
        const char byte = 0;
        [[maybe_unused]] auto written = write(wake_[1], &byte, 1);
    }

    void killLocked(pid_t leader) {
        if (leader > 0 && offices_.count(leader))
            kill(-leader, SIGKILL);
    }

    void clientGoneLocked(pid_t client) {
        auto found = clients_.find(client);
        if (found != clients_.end() && found->second >= 0)
            close(found->second);
        if (found != clients_.end())
            found->second = -1;
        for (const auto& [leader, office] : offices_) {
            if (office.client == client)
                kill(-leader, SIGKILL);
        }
        const bool anyLeft = std::any_of(clients_.begin(), clients_.end(),
                                         [](const auto& entry) { return entry.second >= 0; });
        if (!anyLeft)
            endAt_ = Clock::now() + kOrphanGrace;
    }

    [[noreturn]] void endProcessLocked(int exitCode) {
        for (const auto& [leader, office] : offices_)
            kill(-leader, SIGKILL);
        std::error_code ignored;
        for (const auto& [leader, office] : offices_)
            fs::remove_all(office.profile, ignored);
        _exit(exitCode);
    }

    int pollTimeoutLocked() const {
        std::optional<Clock::time_point> next = endAt_;
        for (const auto& [id, bound] : deadlines_) {
            if (!bound.passed && (!next || bound.at < *next))
                next = bound.at;
        }
        if (!next)
            return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left + 1, 0, 60'000));
    }

    // What the thread waits on, taken under the lock once per round: what poll() reports is
    // read against the same list.
    struct Source {
        enum Kind { Wake, Termination, Client } kind;
        pid_t client = 0;
    };

    void run() {
        for (;;) {
            std::vector<pollfd> fds;
            std::vector<Source> sources;
            int timeout = -1;
            {
                std::lock_guard lock(mutex_);
                fds.push_back({wake_[0], POLLIN, 0});
                sources.push_back({Source::Wake});
                if (termination_ >= 0) {
                    fds.push_back({termination_, POLLIN, 0});
                    sources.push_back({Source::Termination});
                }
                for (const auto& [client, fd] : clients_) {
                    if (fd >= 0) {
                        fds.push_back({fd, POLLIN, 0});
                        sources.push_back({Source::Client, client});
                    }
                }
                timeout = pollTimeoutLocked();
            }
            if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::lock_guard lock(mutex_);
            drain(wake_[0]);
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (sources[i].kind == Source::Termination && (fds[i].revents & POLLIN))
                    endProcessLocked(0);
                if (sources[i].kind == Source::Client && fds[i].revents != 0)
                    clientGoneLocked(sources[i].client);
            }
            const auto now = Clock::now();
            for (auto& [id, bound] : deadlines_) {
                if (!bound.passed && bound.at <= now) {
                    bound.passed = true;
                    killLocked(bound.leader);
                }
            }
            if (endAt_ && *endAt_ <= now)
                endProcessLocked(0);
        }
    }

    std::mutex mutex_;
    std::map<pid_t, Office> offices_;
    std::map<int, Bound> deadlines_;
    int nextDeadline_ = 1;
    std::map<pid_t, int> clients_; // client -> pidfd, -1 once it has gone
    std::optional<Clock::time_point> endAt_;
    int termination_ = -1;
    int wake_[2] = {-1, -1};
};

} // namespace

void AddOffice(pid_t leader, pid_t client, const fs::path& profile) {
    Watchdog::instance().addOffice(leader, client, profile);
}

void RemoveOffice(pid_t leader) {
    Watchdog::instance().removeOffice(leader);
}

void KillOffice(pid_t leader) {
    Watchdog::instance().killOffice(leader);
}

Deadline::Deadline(pid_t leader, std::chrono::milliseconds limit)
    : id_(Watchdog::instance().arm(leader, Clock::now() + limit)) {}

Deadline::~Deadline() {
    Watchdog::instance().disarm(id_);
}

bool Deadline::Passed() const {
    return Watchdog::instance().passed(id_);
}

void WatchClient(pid_t client) {
    Watchdog::instance().watchClient(client);
}

void EndOfficesOnTermination() {
    if (win::CatchTerminationSignals({SIGTERM, SIGINT, SIGHUP}))
        Watchdog::instance().endOnTermination(win::TerminationDescriptor());
}

} // namespace zq::office::watchdog
