/*
 * Reads and replaces whole files, and makes the hidden files a replacement is written through.
 * CreateFileBeside names a file with TemporaryBeside and a random tag, and opens it only when it
 * is new. WriteWholeFile writes the content there, closes it with CloseFileBeside, moves the
 * stored attributes to the new inode, renames the file over the target and flushes the folder with
 * syncFolder. ReadWholeFile reads one descriptor to end of file and grows its buffer if the file
 * grows meanwhile.
 */
#include "files/FileAttributeStore.h"
#include "files/Files.h"
#include "files/HostPaths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {
namespace fs = std::filesystem;

namespace {

// A tag nobody can foretell: 64 random bits.
std::string randomTag() {
    // getrandom may fill fewer bytes than asked, so each call asks only for the rest; the loop
    // stops on a zero return or on any error but EINTR.
    std::uint64_t bits = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&bits);
    while (got < sizeof bits) {
        const ssize_t n = getrandom(bytes + got, sizeof bits - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bits) // no entropy to be had: the kernel is too old for getrandom
        bits ^= std::random_device{}() | static_cast<std::uint64_t>(std::random_device{}()) << 32;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

// write may take only part of the content, so the written bytes are dropped and the rest written
// again, with EINTR retried; true means every byte went out.
bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

void files::syncFolder(const fs::path& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

int CreateFileBeside(const fs::path& target, unsigned mode, fs::path* made,
                     std::string_view suffix) {
    // A clash of 64 random bits is next to impossible; a few tries cover it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        *made = TemporaryBeside(target, randomTag() + "." + std::string(suffix));
        const int fd = open(made->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            static_cast<mode_t>(mode & 07777));
        // Any failure but a taken name is returned at once with its errno. After eight taken names
        // the result is -1, with errno EEXIST from the last open.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool CloseFileBeside(int fd, bool written, int* error) {
    // The close happens even after a failed flush. A failing close sets *error only when nothing
    // failed before it, so the first errno is the one kept.
    if (written && fsync(fd) != 0) {
        written = false;
        *error = errno;
    }
    if (close(fd) != 0 && written) {
        written = false;
        *error = errno;
    }
    return written;
}

fs::path TemporaryBeside(const fs::path& target, std::string_view tag) {
    // Room is kept for two dots and the tag, the tag counted as at most half a name. With NAME_MAX
    // 255 and a 20-character tag, longest is 233 and the whole name is exactly 255 bytes.
    const std::size_t longest = NAME_MAX - 2 - std::min<std::size_t>(tag.size(), NAME_MAX / 2);
    std::string name = target.filename().string();
    if (name.size() > longest) {
        std::size_t cut = longest;
        // Stepping back over UTF-8 continuation bytes puts the cut on a character's first byte, so
        // no character is split.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    return target.parent_path() / ("." + name + "." + std::string(tag));
}

std::optional<std::string> ReadWholeFile(std::string_view path, bool refuseWhileHeld) {
    auto resolved = MachinePath::find(path);
    if (!resolved) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    int fd = open(resolved->host().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(files::win32ErrorFor(errno, resolved->host()));
        return std::nullopt;
    }
    struct stat st;
    DWORD error = ERROR_SUCCESS;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
        error = ERROR_ACCESS_DENIED;
    else if (refuseWhileHeld && files::isHeld(fd))
        error = ERROR_SHARING_VIOLATION;
    std::string content;
    if (!error) {
        // The buffer is one byte past the size, so a file that did not change ends on a read of
        // zero without growing: a 10-byte file fills 10 of 11 bytes, reads 0 and is cut to 10.
        content.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        for (;;) {
            if (got == content.size())
                content.resize(content.size() + 4096); // the file grew meanwhile
            ssize_t n = read(fd, content.data() + got, content.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = ERROR_ACCESS_DENIED;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        content.resize(got);
    }
    close(fd);
    if (error) {
        SetLastError(error);
        return std::nullopt;
    }
    return content;
}

BOOL WriteWholeFile(std::string_view path, std::string_view content) {
    auto resolved = MachinePath::find(path);
    if (!resolved) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const fs::path& target = resolved->host();
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    DWORD keptAttributes = 0;
    if (exists) {
        DWORD attributes = files::hostAttributes(target);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return FALSE;
        if (S_ISDIR(st.st_mode) || (attributes & FILE_ATTRIBUTE_READONLY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (files::isHeld(target)) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // Stored attributes are keyed by inode, and the rename replaces the inode, so they are
        // read here and stored again under the new file's inode.
        auto stored = files::storedAttributes(target, st.st_ino);
        if (!stored)
            return FALSE;
        keptAttributes = *stored;
    }

    // Never wider than the file it replaces, not even before its mode is set.
    fs::path temp;
    int fd = CreateFileBeside(target, exists ? st.st_mode & 07777 : 0666, &temp);
    if (fd < 0) {
        SetLastError(files::win32ErrorFor(errno, target));
        return FALSE;
    }
    struct stat tempStat {};
    // The mode is set again because the umask may have narrowed it when the file was made.
    bool written = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && writeAll(fd, content) &&
                   fstat(fd, &tempStat) == 0;
    // errno is taken here, before the close can change it.
    int error = errno;
    written = CloseFileBeside(fd, written, &error);
    // The attributes go to the new content before it takes the name, so that a store that
    // cannot be written leaves the file as it was.
    if (written && keptAttributes &&
        !files::storeAttributes(target, tempStat.st_ino, keptAttributes)) {
        unlink(temp.c_str());
        return FALSE;
    }
    // When the rename fails after the attributes have moved to the new inode, they are stored
    // again under the old one, which is the file that stays.
    if (!written || rename(temp.c_str(), target.c_str()) != 0) {
        if (written)
            error = errno;
        unlink(temp.c_str());
        if (written && keptAttributes)
            files::storeAttributes(target, st.st_ino, keptAttributes);
        SetLastError(files::win32ErrorFor(error, target));
        return FALSE;
    }
    // Flushed after the rename, so that the new name survives a crash and not only the content.
    files::syncFolder(target.parent_path());
    return TRUE;
}

} // namespace win
