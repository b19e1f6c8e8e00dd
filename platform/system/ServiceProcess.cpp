#include "system/ServiceProcess.h"

#include "machine/Machine.h"
#include "machine/MachineSettings.h"
#include "system/HostProcess.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace win::host {
namespace fs = std::filesystem;
namespace {

struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

fs::path lockFile(const std::string& name) {
    return serviceFolder() / (name + ".lock");
}
fs::path readyFile(const std::string& name) {
    return serviceFolder() / (name + ".ready");
}

// The service database: the program each service runs as.
std::optional<fs::path> serviceProgram(const std::string& name) {
    if (name != "Spooler")
        return std::nullopt;
    const char* program = "zq-spoolsv";
    auto beside = selfExecutable().parent_path() / program;
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    auto built = fs::path(ZQ_PROGRAM_DIR) / program;
    if (access(built.c_str(), X_OK) == 0)
        return built;
    return std::nullopt;
}

constexpr long long kDefaultPendingMs = 300;

// Wall-clock milliseconds: the request's time is read by other processes.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

long long numberSetting(const std::string& key, long long fallback) {
    const std::string text = machine::setting(key);
    if (text.empty())
        return fallback;
    try {
        return std::stoll(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

long long requestedAt(const std::string& name) {
    return numberSetting("service." + name + ".requested", 0);
}

long long pendingMs(const std::string& name) {
    return numberSetting("service." + name + ".pending-ms", kDefaultPendingMs);
}

constexpr const char* kStarterVar = "ZQ_SERVICE_STARTER";

// "<pid>:<start time>": the start time tells a process from a later one given the same id.
std::string identityOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return {};
    const auto end = stat.rfind(')');
    if (end == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    // Field 22 of the line is the start time; the text after the name starts at field 3.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    if (!fields)
        return {};
    std::string state;
    std::istringstream(stat.substr(end + 2)) >> state;
    if (state == "Z")
        return {};
    return std::to_string(pid) + ":" + field;
}

template <typename Test> bool waitFor(Test test, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!test()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

bool serviceRunning(const std::string& name) {
    return machine::setting("service." + name) != "stopped";
}

void setServiceRunning(const std::string& name, bool running) {
    machine::setSetting("service." + name, running ? "running" : "stopped");
}

void requestServiceState(const std::string& name, bool running) {
    machine::setSetting("service." + name + ".requested", std::to_string(nowMs()));
    setServiceRunning(name, running);
}

ServiceState serviceState(const std::string& name) {
    bool running = serviceRunning(name);
    if (nowMs() < requestedAt(name) + pendingMs(name))
        return running ? ServiceState::StartPending : ServiceState::StopPending;
    if (!running && serviceProcessAlive(name))
        return ServiceState::StopPending;
    return running ? ServiceState::Running : ServiceState::Stopped;
}

fs::path serviceFolder() {
    auto folder = machine::stateFile("services");
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

bool serviceProcessAlive(const std::string& name) {
    int fd = open(lockFile(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    bool alive = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return alive;
}

bool ensureServiceProcess(const std::string& name) {
    if (serviceProcessAlive(name))
        return true;
    auto program = serviceProgram(name);
    if (!program)
        return false;
    SpawnRequest request;
    request.argv = {program->string()};
    request.env[machine::kMachineEnvVar] = machine::root().string();
    request.env[kStarterVar] = identityOf(getpid());
    request.outputFile = machine::stateFile("processes.log");
    request.detached = true;
    return spawn(request) > 0;
}

bool serviceStarterAlive() {
    const char* starter = std::getenv(kStarterVar);
    if (!starter || !*starter)
        return true;
    const std::string identity = starter;
    const auto colon = identity.find(':');
    const long pid = std::strtol(identity.c_str(), nullptr, 10);
    return colon != std::string::npos && pid > 0 && identityOf(static_cast<pid_t>(pid)) == identity;
}

bool waitServiceReady(const std::string& name, int timeoutMs) {
    return waitFor(
        [&] {
            std::error_code ec;
            return fs::exists(readyFile(name), ec) && serviceProcessAlive(name);
        },
        timeoutMs);
}

bool waitServiceProcessEnd(const std::string& name, int timeoutMs) {
    return waitFor([&] { return !serviceProcessAlive(name); }, timeoutMs);
}

void wakeServiceProcess(const std::string& name) {
    auto control = serviceFolder() / (name + ".control");
    int fd = open(control.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] auto w = write(fd, "1", 1);
        close(fd);
    }
}

ServiceInstance::ServiceInstance(const std::string& name)
    : name_(name), lockPath_(lockFile(name)), readyPath_(readyFile(name)) {
    reacquire();
}

ServiceInstance::~ServiceInstance() {
    release();
}

bool ServiceInstance::reacquire() {
    if (fd_ >= 0)
        return true;
    int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct flock lock = wholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void ServiceInstance::release() {
    if (fd_ < 0)
        return;
    std::error_code ec;
    fs::remove(readyPath_, ec);
    close(fd_);
    fd_ = -1;
}

void ServiceInstance::announceReady() {
    int fd = open(readyPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        auto pid = std::to_string(getpid());
        [[maybe_unused]] auto w = write(fd, pid.data(), pid.size());
        close(fd);
    }
}

} // namespace win::host
