#include "system/HostProcess.h"

#include "system/ChildReport.h"
#include "system/OwnedFd.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win::host {
namespace fs = std::filesystem;
namespace {

// A copy well above the standard three, so that the child's dup2 calls cannot clobber it.
OwnedFd highCopy(int fd) {
    return OwnedFd(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 10));
}

struct Pipe {
    OwnedFd read;
    OwnedFd write; // a high copy: it outlives the child's dup2 calls
};

std::optional<Pipe> makePipe() {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    Pipe made{OwnedFd(fds[0]), OwnedFd()};
    OwnedFd low(fds[1]);
    made.write = highCopy(low.get());
    if (!made.write)
        return std::nullopt;
    return made;
}

std::vector<std::string> environmentFor(const SpawnRequest& request) {
    std::vector<std::string> entries;
    if (request.wholeEnvironment) {
        entries = *request.wholeEnvironment;
    } else {
        for (char** e = environ; e && *e; ++e)
            entries.emplace_back(*e);
    }
    for (const auto& [name, value] : request.env) {
        std::string prefix = name + "=";
        std::erase_if(entries, [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
        entries.push_back(prefix + value);
    }
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The child's standard input and its output (standard output and error): /dev/null where the
// request names none, or where its output file cannot be opened.
struct Streams {
    OwnedFd input;
    OwnedFd output;
};

std::optional<Streams> openStreams(const SpawnRequest& request) {
    const OwnedFd devNull(open("/dev/null", O_RDWR | O_CLOEXEC));
    OwnedFd outputFile;
    if (!request.outputFile.empty()) {
        outputFile.reset(
            open(request.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    }
    Streams streams{highCopy(request.stdinFd >= 0 ? request.stdinFd : devNull.get()),
                    highCopy(outputFile ? outputFile.get() : devNull.get())};
    if (!streams.input || !streams.output) {
        if (errno == 0)
            errno = EMFILE;
        return std::nullopt;
    }
    return streams;
}

// Everything the child needs, made before the fork: after it the child makes only calls
// that are safe in the copy of a threaded process.
struct ChildStart {
    const SpawnRequest& request;
    std::vector<char*> argv;
    std::vector<char*> envp;
    Streams streams;
    int report;  // the writing end of the report pipe
    int pidPipe; // detached: where the grandchild's pid goes
    pid_t parent;
};

// Leaves nothing of ours open but the three standard descriptors and the report pipe.
void closeAllBut(int kept) {
    close_range(3, static_cast<unsigned>(kept) - 1, 0);
    close_range(static_cast<unsigned>(kept) + 1, ~0U, 0);
}

[[noreturn]] void stepFailed(const ChildStart& start) {
    reportFailureAndExit(start.report, errno);
}

[[noreturn]] void runChild(const ChildStart& start) {
    const SpawnRequest& request = start.request;
    if (request.detached) {
        if (setsid() < 0)
            stepFailed(start);
        const pid_t grandchild = fork();
        if (grandchild < 0)
            stepFailed(start);
        if (grandchild > 0) {
            [[maybe_unused]] auto written = write(start.pidPipe, &grandchild, sizeof grandchild);
            _exit(0);
        }
    } else if (request.newProcessGroup && setpgid(0, 0) != 0) {
        stepFailed(start);
    }
    if (!request.detached && request.parentDeathSignal != 0) {
        if (prctl(PR_SET_PDEATHSIG, request.parentDeathSignal) != 0)
            stepFailed(start);
        // The parent may have ended before the request took effect.
        if (getppid() != start.parent)
            reportFailureAndExit(start.report, ESRCH);
    }
    if (dup2(start.streams.input.get(), 0) < 0 || dup2(start.streams.output.get(), 1) < 0 ||
        dup2(start.streams.output.get(), 2) < 0)
        stepFailed(start);
    closeAllBut(start.report);
    if (!request.workingDirectory.empty() && chdir(request.workingDirectory.c_str()) != 0)
        stepFailed(start);
    reportSetUpDone(start.report);
    execve(start.argv[0], start.argv.data(), start.envp.data());
    stepFailed(start);
}

// The grandchild's pid of a detached start, once the child between has ended.
pid_t grandchildOf(pid_t child, const OwnedFd& pidPipe) {
    pid_t grandchild = -1;
    ssize_t got;
    while ((got = read(pidPipe.get(), &grandchild, sizeof grandchild)) < 0 && errno == EINTR) {
    }
    if (got != sizeof grandchild)
        grandchild = -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return grandchild;
}

} // namespace

pid_t spawn(const SpawnRequest& request) {
    if (request.argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> argvStrings = request.argv;
    std::vector<std::string> envStrings = environmentFor(request);
    errno = 0;
    auto streams = openStreams(request);
    if (!streams)
        return -1;
    auto report = makePipe();
    if (!report)
        return -1;
    // The grandchild's pid travels back through this pipe on a detached start.
    std::optional<Pipe> pidPipe;
    if (request.detached && !(pidPipe = makePipe()))
        return -1;

    ChildStart start{request,
                     pointersTo(argvStrings),
                     pointersTo(envStrings),
                     std::move(*streams),
                     report->write.get(),
                     pidPipe ? pidPipe->write.get() : -1,
                     getpid()};
    const pid_t pid = fork();
    if (pid == 0)
        runChild(start);
    if (pid < 0)
        return -1;
    // The child has its own copies; the report ends once its exec or its end closes its copy.
    start.streams = Streams{};
    report->write.reset();
    pid_t started = pid;
    if (request.detached) {
        pidPipe->write.reset();
        started = grandchildOf(pid, pidPipe->read);
    }
    if (const int error = readChildReport(report->read.get())) {
        if (!request.detached)
            waitChild(pid, -1);
        errno = error;
        return -1;
    }
    if (started < 0) {
        errno = ECHILD;
        return -1;
    }
    return started;
}

std::optional<int> waitChild(pid_t pid, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        pid_t done = waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status))
                return WEXITSTATUS(status);
            if (WIFSIGNALED(status))
                return 128 + WTERMSIG(status);
            continue;
        }
        if (done < 0 && errno != EINTR)
            return -1;
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        if (timeoutMs >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void reapInBackground(pid_t pid) {
    std::thread([pid] { waitChild(pid, -1); }).detach();
}

std::optional<fs::path> findProgram(const std::string& name, const std::vector<fs::path>& first) {
    auto usable = [](const fs::path& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    if (name.empty())
        return std::nullopt;
    if (name.find('/') != std::string::npos) {
        if (usable(name))
            return fs::path(name);
        return std::nullopt;
    }
    std::vector<fs::path> folders = first;
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        std::size_t start = 0;
        while (start <= all.size()) {
            auto end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            if (end > start)
                folders.emplace_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    for (const auto& folder : folders)
        if (usable(folder / name))
            return folder / name;
    return std::nullopt;
}

} // namespace win::host
