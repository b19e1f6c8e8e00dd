#include "system/Synchronization.h"

#include "machine/AsciiCase.h"
#include "machine/Machine.h"
#include "system/Processes.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace win {
namespace fs = std::filesystem;
namespace {

// One per name in this process. Across processes the owner holds a lock on the mutex's file
// (the system drops it with the process) and leaves its process id in it until it releases:
// a file that still holds one when the lock is got again was abandoned.
struct NamedMutex {
    int fd = -1;
    std::thread::id owner;
    int count = 0;
    int handles = 0;
};

std::mutex tableMutex;
std::map<std::string, std::shared_ptr<NamedMutex>> byName;
std::map<HANDLE, std::pair<std::string, std::shared_ptr<NamedMutex>>> handles;
HANDLE nextHandle = 0x70000000;

fs::path fileOf(const std::string& name) {
    std::string file;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '.' || c == '-') {
            file += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "_%02X", c);
            file += escaped;
        }
    }
    const fs::path folder = machine::stateFile("mutexes");
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder / (file + ".lock");
}

std::shared_ptr<NamedMutex> mutexOf(HANDLE handle) {
    auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second.second;
}

// One attempt, under tableMutex.
DWORD tryAcquire(NamedMutex& m) {
    const auto self = std::this_thread::get_id();
    if (m.count > 0) {
        if (m.owner != self)
            return WAIT_TIMEOUT;
        ++m.count;
        return WAIT_OBJECT_0;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(m.fd, F_OFD_SETLK, &lock) != 0)
        return WAIT_TIMEOUT;
    char mark[32] = {};
    const bool abandoned = pread(m.fd, mark, sizeof mark, 0) > 0;
    const std::string pid = std::to_string(getpid());
    if (ftruncate(m.fd, 0) == 0) [[maybe_unused]]
        auto written = pwrite(m.fd, pid.data(), pid.size(), 0);
    m.owner = self;
    m.count = 1;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

void letGo(NamedMutex& m, bool cleanly) {
    if (cleanly && ftruncate(m.fd, 0) != 0)
        return;
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    fcntl(m.fd, F_OFD_SETLK, &lock);
    m.owner = {};
    m.count = 0;
}

} // namespace

HANDLE CreateMutex(const void*, BOOL initialOwner, std::string_view name) {
    std::lock_guard guard(tableMutex);
    const std::string key = asciiLower(name);
    auto& m = byName[key];
    if (!m) {
        auto made = std::make_shared<NamedMutex>();
        made->fd = open(fileOf(key).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (made->fd < 0) {
            byName.erase(key);
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        m = made;
    }
    ++m->handles;
    const HANDLE handle = nextHandle;
    nextHandle += 4;
    handles[handle] = {key, m};
    if (initialOwner)
        tryAcquire(*m);
    SetLastError(m->handles > 1 ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReleaseMutex(HANDLE mutex) {
    std::lock_guard guard(tableMutex);
    auto m = mutexOf(mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (m->count == 0 || m->owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->count == 0)
        letGo(*m, true);
    return TRUE;
}

namespace mutex_detail {

bool isMutex(HANDLE handle) {
    std::lock_guard guard(tableMutex);
    return handles.count(handle) > 0;
}

DWORD wait(HANDLE handle, DWORD milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        {
            std::lock_guard guard(tableMutex);
            auto m = mutexOf(handle);
            if (!m) {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            const DWORD result = tryAcquire(*m);
            if (result != WAIT_TIMEOUT)
                return result;
        }
        if (milliseconds != INFINITE && std::chrono::steady_clock::now() >= deadline)
            return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

BOOL close(HANDLE handle) {
    std::lock_guard guard(tableMutex);
    auto it = handles.find(handle);
    if (it == handles.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto [key, m] = it->second;
    handles.erase(it);
    if (--m->handles == 0) {
        // Closed while owned: the next owner finds it abandoned, as when a process ends.
        if (m->count > 0)
            letGo(*m, false);
        ::close(m->fd);
        byName.erase(key);
    }
    return TRUE;
}

} // namespace mutex_detail

} // namespace win
