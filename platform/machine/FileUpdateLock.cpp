#include "machine/FileUpdateLock.h"

#include "machine/Machine.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace win::machine {
namespace fs = std::filesystem;
namespace {

constexpr auto kWaitBound = std::chrono::seconds(10);

// FNV-1a: a name that stays the same in every process and build.
std::string lockName(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    const std::string text = (ec ? file : absolute).lexically_normal().string();
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.lock", static_cast<unsigned long long>(hash));
    return name;
}

} // namespace

// flock belongs to the open file description: two threads of one process, each with a lock
// file of its own opening, exclude each other as two processes do.
FileUpdateLock::FileUpdateLock(const fs::path& file) {
    const fs::path folder = stateFile("locks");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path lockFile = folder / lockName(file);
    int fd = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + kWaitBound;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) ||
            std::chrono::steady_clock::now() > deadline) {
            close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fd_ = fd;
}

FileUpdateLock::~FileUpdateLock() {
    if (fd_ >= 0)
        close(fd_);
}

} // namespace win::machine
