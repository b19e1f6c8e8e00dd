#include "system/HostProcess.h"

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

// A descriptor well above the standard three, so the child's dup2 calls cannot clobber it.
int highCopy(int fd) {
    if (fd < 0)
        return -1;
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    return copy;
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

[[noreturn]] void childFails(int errorPipe) {
    int error = errno;
    [[maybe_unused]] auto written = write(errorPipe, &error, sizeof error);
    _exit(127);
}

} // namespace

pid_t spawn(const SpawnRequest& request) {
    if (request.argv.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::vector<std::string> envStrings = environmentFor(request);
    std::vector<char*> argv;
    for (const auto& a : request.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    int input = highCopy(request.stdinFd >= 0 ? request.stdinFd : devNull);
    int output = -1;
    if (!request.outputFile.empty()) {
        int fd = open(request.outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        output = highCopy(fd >= 0 ? fd : devNull);
        if (fd >= 0)
            close(fd);
    } else {
        output = highCopy(devNull);
    }
    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0 || input < 0 || output < 0) {
        int error = errno ? errno : EMFILE;
        for (int fd : {devNull, input, output, pipeFds[0], pipeFds[1]})
            if (fd >= 0)
                close(fd);
        errno = error;
        return -1;
    }
    int errorPipe = highCopy(pipeFds[1]);
    close(pipeFds[1]);
    // The grandchild's pid travels back through this pipe on a detached start.
    int pidPipe[2] = {-1, -1};
    if (request.detached && pipe2(pidPipe, O_CLOEXEC) != 0)
        pidPipe[0] = pidPipe[1] = -1;
    int pidWrite = highCopy(pidPipe[1]);
    if (pidPipe[1] >= 0)
        close(pidPipe[1]);

    const char* dir = request.workingDirectory.empty() ? nullptr : request.workingDirectory.c_str();
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        if (request.detached) {
            setsid();
            pid_t grandchild = fork();
            if (grandchild != 0) {
                if (pidWrite >= 0) [[maybe_unused]]
                    auto w = write(pidWrite, &grandchild, sizeof grandchild);
                _exit(grandchild > 0 ? 0 : 127);
            }
        } else if (request.newProcessGroup) {
            setpgid(0, 0);
        }
        if (!request.detached && request.parentDeathSignal != 0) {
            prctl(PR_SET_PDEATHSIG, request.parentDeathSignal);
            // The parent may have ended before the request took effect.
            if (getppid() != parent)
                _exit(127);
        }
        if (dup2(input, 0) < 0 || dup2(output, 1) < 0 || dup2(output, 2) < 0)
            childFails(errorPipe);
        if (dup2(errorPipe, 3) < 0)
            _exit(127);
        fcntl(3, F_SETFD, FD_CLOEXEC);
        close_range(4, ~0U, 0);
        if (dir && chdir(dir) != 0)
            childFails(3);
        execve(argv[0], argv.data(), envp.data());
        childFails(3);
    }
    int forkError = errno;
    for (int fd : {devNull, input, output, errorPipe, pidWrite})
        if (fd >= 0)
            close(fd);
    if (pid < 0) {
        close(pipeFds[0]);
        if (pidPipe[0] >= 0)
            close(pidPipe[0]);
        errno = forkError;
        return -1;
    }
    pid_t started = pid;
    if (request.detached) {
        pid_t grandchild = -1;
        if (pidPipe[0] >= 0) {
            if (read(pidPipe[0], &grandchild, sizeof grandchild) != sizeof grandchild)
                grandchild = -1;
            close(pidPipe[0]);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        started = grandchild;
    }
    int childError = 0;
    ssize_t got;
    while ((got = read(pipeFds[0], &childError, sizeof childError)) < 0 && errno == EINTR) {
    }
    close(pipeFds[0]);
    if (got == sizeof childError) {
        if (!request.detached)
            waitChild(pid, -1);
        errno = childError;
        return -1;
    }
    if (started < 0)
        errno = ECHILD;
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
