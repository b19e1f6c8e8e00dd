#include "files/Files.h"
#include "files/HostPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace fs = std::filesystem;

namespace {

constexpr mode_t kReadWrite = 0666;
constexpr mode_t kOwnerReadWrite = 0600;

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The process's umask, read without changing it (umask() would, for every thread).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    }
    return 022;
}

} // namespace

std::optional<FileVersion> GetFileVersion(std::string_view path) {
    auto found = MachinePath::find(path);
    if (!found) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    return GetFileVersion(*found);
}

std::optional<FileVersion> GetFileVersion(const MachinePath& path) {
    const fs::path& host = path.host();
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(files::win32ErrorFor(errno, host));
        return std::nullopt;
    }
    return FileVersion{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim),
                       nanoseconds(st.st_ctim)};
}

BOOL ShareNoWiderThan(const MachinePath& path, const std::vector<MachinePath>& documents) {
    mode_t shared = kReadWrite & ~currentUmask();
    for (const MachinePath& document : documents) {
        struct stat st;
        if (stat(document.host().c_str(), &st) != 0) {
            SetLastError(files::win32ErrorFor(errno, document.host()));
            return FALSE;
        }
        shared &= st.st_mode;
    }
    const fs::path& host = path.host();
    // Opened without following a link, so that a link planted in its place changes nothing.
    const int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetLastError(files::win32ErrorFor(errno, host));
        return FALSE;
    }
    struct stat st;
    errno = 0;
    const bool changed = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         fchmod(fd, kOwnerReadWrite | (shared & 0066)) == 0;
    const int error = errno;
    close(fd);
    if (!changed) {
        SetLastError(error ? files::win32ErrorFor(error, host) : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

} // namespace win
