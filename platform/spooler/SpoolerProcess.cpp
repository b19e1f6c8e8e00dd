#include "spooler/SpoolerProcess.h"

#include "machine/Machine.h"
#include "registry/Registry.h"
#include "spooler/SpoolerState.h"
#include "system/HostProcess.h"
#include "system/ServiceProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win::spooler_detail {
namespace fs = std::filesystem;
namespace {

// How long the process stays without monitors, jobs or requests before it ends.
constexpr auto kIdleTime = std::chrono::seconds(3);
// How long a stop waits for the jobs that run before it ends them.
constexpr auto kStopGrace = std::chrono::seconds(3);

std::string programOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("program=", 0) == 0)
            return line.substr(8);
    }
    return {};
}

class Watch {
public:
    Watch(const std::vector<fs::path>& folders) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        for (const auto& folder : folders)
            if (fd_ >= 0)
                inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE);
    }
    ~Watch() {
        if (fd_ >= 0)
            close(fd_);
    }
    // Waits for a change in the folders or the timeout.
    void wait(int timeoutMs) {
        if (fd_ < 0) {
            usleep(static_cast<useconds_t>(timeoutMs) * 1000);
            return;
        }
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) > 0) {
            char buffer[4096];
            while (read(fd_, buffer, sizeof buffer) > 0) {
            }
        }
    }

private:
    int fd_ = -1;
};

} // namespace

SpoolerProcess::SpoolerProcess() {
    root_ = machine::root();
    spool_ = spoolFolder();
    logFile_ = root_ / "spooler.log";
    struct stat st {};
    if (stat(root_.c_str(), &st) == 0) {
        rootDevice_ = st.st_dev;
        rootInode_ = st.st_ino;
    }
}

// A machine folder removed (or removed and made again) is not ours any more; nothing of it
// may be touched then, or the folder would be made again.
bool SpoolerProcess::machineGone() const {
    struct stat st {};
    return stat(root_.c_str(), &st) != 0 || st.st_dev != rootDevice_ || st.st_ino != rootInode_;
}

// Read from the machine's settings file by its fixed path: asking the machine's settings
// would make the machine folder again if it went just now.
bool SpoolerProcess::serviceStopped() const {
    std::ifstream in(root_ / "machine.ini");
    std::string line;
    bool stopped = false;
    while (std::getline(in, line))
        if (line.rfind("service." + std::string(kServiceName) + "=", 0) == 0)
            stopped = line.substr(line.find('=') + 1) == "stopped";
    return stopped;
}

void SpoolerProcess::log(const std::string& line) const {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    std::string whole = std::string(stamp) + " " + line + "\n";
    int fd = open(logFile_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] auto written = write(fd, whole.data(), whole.size());
    close(fd);
}

void SpoolerProcess::loadAll() {
    for (const auto& name : registry::subKeys(HKEY_LOCAL_MACHINE, monitorsKey()))
        load(name);
}

void SpoolerProcess::load(const std::string& name) {
    if (monitors_.count(asciiLower(name)))
        return;
    std::string dll = readText(monitorKey(name), "Driver");
    if (dll.empty())
        return;
    std::string path =
        dll.find_first_of("\\/:") == std::string::npos ? GetSystemDirectory() + "\\" + dll : dll;
    auto host = HostPath(path);
    auto hold = std::make_unique<FileHold>(path);
    if (!host || !hold->held()) {
        log("monitor \"" + name + "\" not loaded: its file " + path + " is missing");
        return;
    }
    monitors_[asciiLower(name)] = LoadedMonitor{name, std::move(hold), programOf(*host)};
}

void SpoolerProcess::unload(const std::string& name) {
    monitors_.erase(asciiLower(name));
}

void SpoolerProcess::serveRequests() {
    for (const auto& request : pendingRequests(spool_)) {
        auto newline = request.text.find('\n');
        std::string verb = request.text.substr(0, newline);
        std::string name = newline == std::string::npos ? "" : request.text.substr(newline + 1);
        if (verb == "load")
            load(name);
        else if (verb == "unload")
            unload(name);
        else if (verb == "exit")
            exitRequested_ = true;
        else if (verb == "delete")
            deleteJob(static_cast<DWORD>(std::strtoul(name.c_str(), nullptr, 10)));
        std::error_code ec;
        fs::remove(request.file, ec);
    }
}

void SpoolerProcess::deleteJob(DWORD id) {
    for (auto& [printer, running] : running_) {
        if (running.job.id == id) {
            // Its whole process group: the monitor's program and what it started.
            kill(-running.pid, SIGKILL);
            running.deleted = true;
            return;
        }
    }
    for (const auto& job : queuedJobs(spool_)) {
        if (job.id == id) {
            log("job " + std::to_string(id) + " for printer \"" + job.printer + "\" (document \"" +
                job.document + "\") deleted before it printed");
            std::error_code ec;
            fs::remove(job.file, ec);
        }
    }
}

void SpoolerProcess::drop(const QueuedJob& job, const std::string& reason) {
    log("job " + std::to_string(job.id) + " for printer \"" + job.printer + "\" (document \"" +
        job.document + "\") failed: " + reason);
    std::error_code ec;
    fs::remove(job.file, ec);
}

bool SpoolerProcess::start(const QueuedJob& job) {
    if (job.printer.find('\\') != std::string::npos ||
        !registry::keyExists(HKEY_LOCAL_MACHINE, printerKey(job.printer))) {
        drop(job, "the printer is not installed");
        return false;
    }
    std::string port = readText(printerKey(job.printer), "Port");
    auto monitorName = monitorOfPort(port);
    if (!monitorName) {
        drop(job, "no port monitor serves the port \"" + port + "\"");
        return false;
    }
    auto monitor = monitors_.find(asciiLower(*monitorName));
    if (monitor == monitors_.end()) {
        drop(job, "the port monitor \"" + *monitorName + "\" is not loaded");
        return false;
    }
    const std::string& program = monitor->second.program;
    if (program.empty() || program.front() != '/' || access(program.c_str(), X_OK) != 0) {
        drop(job, "the port monitor's program \"" + program + "\" cannot be run");
        return false;
    }
    int input = open(job.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0 || lseek(input, static_cast<off_t>(job.dataOffset), SEEK_SET) < 0) {
        if (input >= 0)
            close(input);
        drop(job, "its spool file cannot be read");
        return false;
    }
    host::SpawnRequest request;
    request.argv = {program,      "--port",     port,    "--printer",           job.printer,
                    "--document", job.document, "--job", std::to_string(job.id)};
    request.stdinFd = input;
    request.env[machine::kMachineEnvVar] = root_.string();
    request.outputFile = root_ / "processes.log";
    pid_t pid = host::spawn(request);
    if (pid < 0) {
        close(input);
        drop(job, "the port monitor's program \"" + program + "\" did not start");
        return false;
    }
    running_[asciiLower(job.printer)] = RunningJob{pid, job, input};
    return true;
}

void SpoolerProcess::reapJobs() {
    for (auto it = running_.begin(); it != running_.end();) {
        auto code = host::waitChild(it->second.pid, 0);
        if (!code) {
            ++it;
            continue;
        }
        close(it->second.input);
        if (it->second.deleted)
            log("job " + std::to_string(it->second.job.id) + " for printer \"" +
                it->second.job.printer + "\" deleted while it printed");
        else if (*code != 0)
            log("job " + std::to_string(it->second.job.id) + " for printer \"" +
                it->second.job.printer + "\" ended with exit code " + std::to_string(*code));
        std::error_code ec;
        fs::remove(it->second.job.file, ec);
        it = running_.erase(it);
    }
}

// Starts the oldest job of each printer that is not busy; true when a job was dropped, so
// that the printer's next job is looked at at once.
bool SpoolerProcess::startJobs() {
    bool dropped = false;
    std::set<std::string> considered;
    for (const auto& job : queuedJobs(spool_)) {
        std::string printer = asciiLower(job.printer);
        if (running_.count(printer) || !considered.insert(printer).second)
            continue;
        if (!start(job))
            dropped = true;
    }
    return dropped;
}

bool SpoolerProcess::hasWork() const {
    // Loaded monitors keep it only while the program that started it runs.
    return (!monitors_.empty() && host::serviceStarterAlive()) || !running_.empty() ||
           !queuedJobs(spool_).empty() || !pendingRequests(spool_).empty();
}

int SpoolerProcess::run() {
    if (!host::serviceRunning(kServiceName))
        return 0;
    host::ServiceInstance instance(kServiceName);
    if (!instance.held())
        return 0;
    Watch watch({spool_, host::serviceFolder()});
    loadAll();
    instance.announceReady();
    auto idleSince = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> stoppingSince;
    while (true) {
        if (machineGone())
            return 0;
        bool stopping = exitRequested_ || serviceStopped();
        if (stopping && !stoppingSince)
            stoppingSince = std::chrono::steady_clock::now();
        if (stopping && std::chrono::steady_clock::now() - *stoppingSince > kStopGrace)
            for (const auto& [printer, job] : running_)
                kill(-job.pid, SIGKILL);
        if (!stopping)
            serveRequests();
        reapJobs();
        bool again = false;
        if (!stopping)
            again = startJobs();
        if (stopping && running_.empty())
            break;
        if (hasWork() && !stopping) {
            idleSince = std::chrono::steady_clock::now();
        } else if (!stopping && std::chrono::steady_clock::now() - idleSince > kIdleTime) {
            // Let go first, then look once more: a job or request written just before the
            // release is seen here, or by the process its writer starts. The monitors' files
            // go with the service: nobody finds them held by a spooler that has ended.
            monitors_.clear();
            instance.release();
            if (!hasWork() || !instance.reacquire())
                return 0;
            loadAll();
            instance.announceReady();
            idleSince = std::chrono::steady_clock::now();
        }
        if (!again)
            watch.wait(running_.empty() ? 200 : 10);
    }
    monitors_.clear();
    return 0;
}

} // namespace win::spooler_detail
