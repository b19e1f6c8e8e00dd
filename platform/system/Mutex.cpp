#include "system/Mutex.h"

#include "machine/Machine.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace win {

namespace {

// Each handle is a descriptor of the mutex's file under the machine's folder; holding the
// mutex is holding the descriptor's exclusive lock, which the kernel drops with the process.
// The file keeps the holder's process id, so that the next holder sees an abandoned mutex.
struct MutexHandle {
    int fd = -1;
    bool held = false;
};

struct Handles {
    std::mutex lock;
    std::map<HANDLE, MutexHandle> open;
    HANDLE next = 0x40000002; // apart from the process handles
};

Handles& handles() {
    static Handles h;
    return h;
}

std::string fileName(const char* name) {
    std::string out = "mutex-";
    for (const char* c = name; *c; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        out += (std::isalnum(u) || u == '.' || u == '-' || u == '_') ? *c : '_';
    }
    return out + ".lock";
}

bool ownerGone(int fd) {
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    if (n <= 0)
        return false;
    const long pid = std::strtol(text, nullptr, 10);
    return pid > 0 && pid != getpid() && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void markHolder(int fd, bool holding) {
    const std::string text = holding ? std::to_string(getpid()) + "\n" : "";
    (void)!ftruncate(fd, 0);
    if (!text.empty())
        (void)!pwrite(fd, text.data(), text.size(), 0);
}

DWORD acquired(int fd) {
    const bool abandoned = ownerGone(fd);
    markHolder(fd, true);
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

} // namespace

HANDLE CreateMutexA(void*, BOOL initialOwner, const char* name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::string path = machine::stateFile(fileName(name)).string();
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    HANDLE handle;
    {
        auto& h = handles();
        std::lock_guard guard(h.lock);
        handle = h.next++;
        h.open[handle] = {fd, false};
    }
    if (initialOwner)
        detail::waitForMutex(handle, INFINITE);
    return handle;
}

namespace detail {

bool isMutex(HANDLE handle) {
    auto& h = handles();
    std::lock_guard guard(h.lock);
    return h.open.count(handle) != 0;
}

DWORD waitForMutex(HANDLE handle, DWORD milliseconds) {
    int fd;
    {
        auto& h = handles();
        std::lock_guard guard(h.lock);
        auto found = h.open.find(handle);
        if (found == h.open.end() || found->second.held) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        fd = found->second.fd;
    }
    DWORD result = WAIT_TIMEOUT;
    if (milliseconds == INFINITE) {
        int rc;
        while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        result = rc == 0 ? acquired(fd) : WAIT_FAILED;
    } else {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                result = acquired(fd);
                break;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                result = WAIT_FAILED;
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
        auto& h = handles();
        std::lock_guard guard(h.lock);
        h.open[handle].held = true;
    }
    return result;
}

BOOL closeMutex(HANDLE handle) {
    auto& h = handles();
    std::lock_guard guard(h.lock);
    auto found = h.open.find(handle);
    if (found == h.open.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (found->second.held)
        markHolder(found->second.fd, false);
    close(found->second.fd);
    h.open.erase(found);
    return TRUE;
}

} // namespace detail

BOOL ReleaseMutex(HANDLE handle) {
    auto& h = handles();
    std::lock_guard guard(h.lock);
    auto found = h.open.find(handle);
    if (found == h.open.end() || !found->second.held) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    markHolder(found->second.fd, false);
    flock(found->second.fd, LOCK_UN);
    found->second.held = false;
    return TRUE;
}

} // namespace win
