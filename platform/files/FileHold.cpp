#include "files/Files.h"
#include "files/HostPaths.h"

#include <fcntl.h>
#include <unistd.h>

// A hold is a shared open-file-description lock on the whole file: it is seen by every
// process (and by other descriptors of the same process), and a test for it places nothing,
// so two processes testing at once never see each other as holders. A file another program
// has locked for writing (an office suite's document lock) counts as held too, and cannot be
// held by us: the hold does not wait for it.

namespace win {

namespace {
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}
} // namespace

bool files::isHeld(int fd) {
    struct flock lock = wholeFile(F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return false;
    return lock.l_type != F_UNLCK;
}

bool files::isHeld(const std::filesystem::path& host) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool held = isHeld(fd);
    close(fd);
    return held;
}

FileHold::FileHold(std::string_view path) {
    auto host = HostPath(path);
    if (!host)
        return;
    fd_ = open(host->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    struct flock lock = wholeFile(F_RDLCK);
    if (fcntl(fd_, F_OFD_SETLK, &lock) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

FileHold::~FileHold() {
    if (fd_ >= 0)
        close(fd_);
}

bool IsFileHeld(std::string_view path) {
    auto found = MachinePath::find(path);
    return found && IsFileHeld(*found);
}

bool IsFileHeld(const MachinePath& path) {
    return files::isHeld(path.host());
}

} // namespace win
