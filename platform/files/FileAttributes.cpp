#include "files/FileAttributeStore.h"
#include "files/Files.h"
#include "files/HostPaths.h"

#include <cerrno>
#include <sys/stat.h>

namespace win {
namespace fs = std::filesystem;

namespace {
// What the table keeps; read-only of a file lives in the host's write bits instead.
constexpr DWORD kStoredFileBits =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
} // namespace

DWORD files::hostAttributes(const fs::path& host) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(win32ErrorFor(errno, host));
        return INVALID_FILE_ATTRIBUTES;
    }
    auto stored = storedAttributes(host, st.st_ino);
    if (!stored)
        return INVALID_FILE_ATTRIBUTES;
    DWORD bits = *stored;
    if (S_ISDIR(st.st_mode))
        bits |= FILE_ATTRIBUTE_DIRECTORY;
    else if ((st.st_mode & S_IWUSR) == 0)
        bits |= FILE_ATTRIBUTE_READONLY;
    std::string name = host.filename().string();
    if (name.size() > 1 && name[0] == '.' && name != "..")
        bits |= FILE_ATTRIBUTE_HIDDEN;
    return bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits;
}

DWORD GetFileAttributes(std::string_view path) {
    auto resolved = MachinePath::find(path);
    if (!resolved) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return files::hostAttributes(resolved->host());
}

BOOL SetFileAttributes(std::string_view path, DWORD attributes) {
    auto resolved = MachinePath::find(path);
    if (!resolved) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const fs::path& host = resolved->host();
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(files::win32ErrorFor(errno, host));
        return FALSE;
    }
    DWORD stored = attributes & kStoredFileBits;
    const mode_t mode = st.st_mode & 07777;
    mode_t wanted = mode;
    if (S_ISDIR(st.st_mode))
        stored |= attributes & FILE_ATTRIBUTE_READONLY;
    else
        wanted = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~kWriteBits) : (mode | S_IWUSR);
    if (wanted != mode && chmod(host.c_str(), wanted) != 0) {
        SetLastError(files::win32ErrorFor(errno, host));
        return FALSE;
    }
    if (!files::storeAttributes(host, st.st_ino, stored)) {
        // All of the change or none of it.
        if (wanted != mode)
            chmod(host.c_str(), mode);
        return FALSE;
    }
    return TRUE;
}

} // namespace win
