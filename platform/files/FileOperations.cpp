#include "files/FileAttributeStore.h"
#include "files/Files.h"
#include "files/HostPaths.h"
#include "machine/MachineSettings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace win {
namespace fs = std::filesystem;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL failFromErrno(const fs::path& host) {
    return fail(files::win32ErrorFor(errno, host));
}

std::optional<fs::path> hostOrFail(std::string_view path) {
    auto host = HostPath(path);
    if (!host)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return host;
}

// Why an existing file may not be written over or removed now; ERROR_SUCCESS when it may.
DWORD refusalToChange(const fs::path& host, const struct stat& st) {
    if (S_ISDIR(st.st_mode))
        return ERROR_ACCESS_DENIED;
    DWORD attributes = files::hostAttributes(host);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError();
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return ERROR_ACCESS_DENIED;
    if (files::isHeld(host))
        return ERROR_SHARING_VIOLATION;
    return ERROR_SUCCESS;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool CopyContent(int in, int out) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(out, buffer, static_cast<std::size_t>(got)))
            return false;
    }
}

namespace {

BOOL copyHostFile(const fs::path& from, const struct stat& fromStat, const fs::path& to) {
    // Windows copies the attributes with the content.
    auto attributes = files::storedAttributes(from, fromStat.st_ino);
    if (!attributes)
        return FALSE;
    // The target's own, put back should the copy not take its place.
    struct stat toStat {};
    const bool replacing = stat(to.c_str(), &toStat) == 0;
    auto replaced = replacing ? files::storedAttributes(to, toStat.st_ino) : DWORD{0};
    if (!replaced)
        return FALSE;
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failFromErrno(from);
    // Written whole beside the target, flushed and renamed over it, so that a copy that fails
    // (a full disk) leaves the target as it was and a crash after the rename finds the copy
    // whole. Never readable wider than its source, not even while it is written.
    const mode_t mode = fromStat.st_mode & 07777;
    fs::path temp;
    int out = CreateFileBeside(to, mode, &temp);
    if (out < 0) {
        int error = errno;
        close(in);
        return fail(files::win32ErrorFor(error, to));
    }
    struct stat copyStat {};
    bool copied = CopyContent(in, out) && fstat(out, &copyStat) == 0;
    int error = errno;
    close(in);
    fchmod(out, mode); // before the flush, which takes it to disk with the content
    if (!CloseFileBeside(out, copied, &error)) {
        unlink(temp.c_str());
        return fail(files::win32ErrorFor(error, to));
    }
    // The attributes go to the copy before it takes the name, so that a store that cannot be
    // written leaves the target as it was.
    if (!files::storeAttributes(to, copyStat.st_ino, *attributes & ~FILE_ATTRIBUTE_DIRECTORY)) {
        unlink(temp.c_str());
        return FALSE;
    }
    if (rename(temp.c_str(), to.c_str()) != 0) {
        error = errno;
        unlink(temp.c_str());
        files::storeAttributes(to, toStat.st_ino, replacing ? *replaced : 0);
        return fail(files::win32ErrorFor(error, to));
    }
    files::syncFolder(to.parent_path());
    return TRUE;
}

std::string ensureFolder(const std::string& windowsPath) {
    if (auto host = HostPath(windowsPath)) {
        std::error_code ignored;
        fs::create_directories(*host, ignored);
    }
    return windowsPath;
}

} // namespace

BOOL CopyFile(std::string_view from, std::string_view to, BOOL failIfExists) {
    auto source = hostOrFail(from);
    auto target = source ? hostOrFail(to) : std::nullopt;
    if (!target)
        return FALSE;
    struct stat fromStat;
    if (stat(source->c_str(), &fromStat) != 0)
        return failFromErrno(*source);
    if (S_ISDIR(fromStat.st_mode))
        return fail(ERROR_ACCESS_DENIED);
    struct stat toStat;
    if (stat(target->c_str(), &toStat) == 0) {
        if (failIfExists)
            return fail(ERROR_FILE_EXISTS);
        // Copying a file onto itself would empty it before reading it.
        if (toStat.st_dev == fromStat.st_dev && toStat.st_ino == fromStat.st_ino)
            return fail(ERROR_SHARING_VIOLATION);
        if (DWORD refusal = refusalToChange(*target, toStat))
            return fail(refusal);
    }
    return copyHostFile(*source, fromStat, *target);
}

BOOL MoveFile(std::string_view from, std::string_view to) {
    auto source = hostOrFail(from);
    auto target = source ? hostOrFail(to) : std::nullopt;
    if (!target)
        return FALSE;
    struct stat fromStat;
    if (lstat(source->c_str(), &fromStat) != 0)
        return failFromErrno(*source);
    struct stat toStat;
    if (lstat(target->c_str(), &toStat) == 0) {
        bool sameEntry = toStat.st_dev == fromStat.st_dev && toStat.st_ino == fromStat.st_ino;
        if (!sameEntry)
            return fail(ERROR_ALREADY_EXISTS);
        // A change of letter case only: the new name as the caller spelled it.
        std::string_view name = to.substr(to.find_last_of("\\/") + 1);
        target = source->parent_path() / std::string(name);
    }
    if (!S_ISDIR(fromStat.st_mode) && files::isHeld(*source))
        return fail(ERROR_SHARING_VIOLATION);
    if (rename(source->c_str(), target->c_str()) == 0) {
        if (files::moveAttributes(*source, *target))
            return TRUE;
        // Attributes that cannot follow the file: the move is undone.
        DWORD error = GetLastError();
        rename(target->c_str(), source->c_str());
        return fail(error);
    }
    if (errno != EXDEV || S_ISDIR(fromStat.st_mode))
        return failFromErrno(*target);
    // Another host file system: copy, then remove the original.
    if (!copyHostFile(*source, fromStat, *target))
        return FALSE;
    if (!files::forgetAttributes(*source)) {
        unlink(target->c_str());
        return FALSE;
    }
    unlink(source->c_str());
    return TRUE;
}

BOOL DeleteFile(std::string_view path) {
    auto host = hostOrFail(path);
    if (!host)
        return FALSE;
    struct stat st;
    if (lstat(host->c_str(), &st) != 0)
        return failFromErrno(*host);
    if (DWORD refusal = refusalToChange(*host, st))
        return fail(refusal);
    // The attributes go first, so that a store that cannot be written leaves the file alone.
    auto attributes = files::storedAttributes(*host, st.st_ino);
    if (!attributes || !files::forgetAttributes(*host))
        return FALSE;
    if (unlink(host->c_str()) != 0) {
        int error = errno;
        files::storeAttributes(*host, st.st_ino, *attributes);
        return fail(files::win32ErrorFor(error, *host));
    }
    return TRUE;
}

BOOL CreateDirectory(std::string_view path) {
    auto host = hostOrFail(path);
    if (!host)
        return FALSE;
    if (mkdir(host->c_str(), 0777) != 0)
        return failFromErrno(*host);
    return TRUE;
}

std::optional<std::uint64_t> GetFileSize(std::string_view path) {
    auto host = hostOrFail(path);
    if (!host)
        return std::nullopt;
    struct stat st;
    if (stat(host->c_str(), &st) != 0) {
        failFromErrno(*host);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::FILE* OpenForWriting(std::string_view path, const char* mode) {
    auto host = hostOrFail(path);
    if (!host)
        return nullptr;
    struct stat st;
    if (stat(host->c_str(), &st) == 0) {
        if (DWORD refusal = refusalToChange(*host, st)) {
            fail(refusal);
            return nullptr;
        }
    }
    std::FILE* file = std::fopen(host->c_str(), mode);
    if (!file)
        failFromErrno(*host);
    return file;
}

std::FILE* OpenForReading(std::string_view path) {
    auto host = hostOrFail(path);
    if (!host)
        return nullptr;
    struct stat st;
    if (stat(host->c_str(), &st) != 0) {
        failFromErrno(*host);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    std::FILE* file = std::fopen(host->c_str(), "rb");
    if (!file)
        failFromErrno(*host);
    return file;
}

std::string GetWindowsDirectory() {
    return ensureFolder("C:\\WINDOWS");
}

std::string GetSystemDirectory() {
    GetWindowsDirectory();
    return ensureFolder(machine::isNtFamily() ? "C:\\WINDOWS\\SYSTEM32" : "C:\\WINDOWS\\SYSTEM");
}

BOOL SetCurrentDirectory(std::string_view path) {
    auto host = hostOrFail(path);
    if (!host)
        return FALSE;
    if (chdir(host->c_str()) != 0)
        return failFromErrno(*host);
    return TRUE;
}

std::string GetCurrentDirectory() {
    std::error_code ec;
    return WindowsPath(fs::current_path(ec));
}

} // namespace win
