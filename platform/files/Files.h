#pragma once

// Windows paths on the host. Drive C: is the machine's drive_c folder, Z: is the host's root
// and the current drive, so "\home\ann\a.doc", "Z:\home\ann\a.doc" and "/home/ann/a.doc" all
// name /home/ann/a.doc; a relative path is relative to the current folder. Other letters
// are unmapped unless the machine setting "drive.<letter>" (say "drive.D") names a host
// folder. Both "\" and "/" separate folders; "." and ".." fold as on Windows, never above a
// drive's root. Names on Z: are matched as the host spells them; on every other drive
// without regard to case, as Windows does, and a name not on disk keeps the case given.
// A path that enters a process is made a MachinePath once (MachinePath.h); the calls below
// take one where a caller holds one, or the path's text.

#include "files/MachinePath.h"
#include "machine/WinTypes.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The errors of the platform's attribute store (beside the host's own, which it keeps).
inline constexpr DWORD ERROR_IO_DEVICE = 1117;

// The host path of MachinePath::find(windowsPath); nothing for a drive that is not mapped, a
// network path or a path holding a zero byte.
std::optional<std::filesystem::path> HostPath(std::string_view windowsPath);
// The Windows path of a host path: C:\... under drive_c, Z:\... elsewhere.
std::string WindowsPath(const std::filesystem::path& hostPath);
// A path that names one file wherever the process stands: a drive and its root ("C:\...",
// "C:/..."), or a root ("\...", "/...", a network path). "C:name" and "name" are relative.
bool IsFullPath(std::string_view windowsPath);
// Whether two paths name one entry of the host: one name in one folder, the folders' links
// followed, so that a file written beside either and renamed into place replaces the other's.
// Names were matched against the disk as each path was made; two paths on drives where case
// does not count are one also when they differ only in the case of names not on disk yet.
bool SameEntry(const MachinePath& a, const MachinePath& b);
// A hidden host name beside `target` for writing it in one step: "." + its name + "." +
// `tag`, with the name cut (at a character's start) so that a target whose name is near the
// longest a folder holds still gets one. `tag` should make it unique (the process id...).
std::filesystem::path TemporaryBeside(const std::filesystem::path& target, std::string_view tag);
// A new file beside `target`, to be written whole and renamed over it: named as
// TemporaryBeside names it with a random tag ending in `suffix`, so nobody can foretell the
// name and plant a file or a link there, and made with O_CREAT | O_EXCL | O_NOFOLLOW, so a
// name that is taken is never opened. `mode` is the new file's (the umask may narrow it).
// The open descriptor, or -1 with errno set; *made names the file.
int CreateFileBeside(const std::filesystem::path& target, unsigned mode,
                     std::filesystem::path* made, std::string_view suffix = "tmp");
// Closes a file CreateFileBeside made, flushed to disk first when `written` says all went
// into it, so that once renamed over its target no crash leaves it empty or half. True when
// the flush and the close succeed; otherwise false, and *error is the errno of the first that
// failed (as given when `written` is false).
bool CloseFileBeside(int fd, bool written, int* error);
// The rest of the open file `in` written to `out`; false with errno set when a read or a
// write fails.
bool CopyContent(int in, int out);

// Attributes are kept by the platform beside the host's own: directory; read-only is a file
// without the host's write bits; a name starting with "." is hidden as well. A call that
// cannot read or write the platform's attributes fails with ERROR_FILE_CORRUPT (its database
// is damaged) or ERROR_IO_DEVICE, and so does every call below that needs them.
DWORD GetFileAttributes(std::string_view path);
BOOL SetFileAttributes(std::string_view path, DWORD attributes);

// The directory search with the given attributes, as the file system's Dir does it: the
// name of the first entry matching the pattern (wildcards * and ? in the last part), or ""
// when none. Normal, read-only and archived files are always found; hidden, system and
// folder entries only when their attribute is asked for. Only regular files and folders
// count (links followed): FIFOs, devices and sockets are never found.
std::string Dir(std::string_view pattern, DWORD attributes = 0);
std::string Dir(const MachinePath& pattern, DWORD attributes = 0);
// Every name Dir would find, in the order the file system lists them.
std::vector<std::string> DirEntries(std::string_view pattern, DWORD attributes = 0);

// Results as Win32: TRUE on success, otherwise FALSE and GetLastError() says why.
BOOL CopyFile(std::string_view from, std::string_view to, BOOL failIfExists);
BOOL MoveFile(std::string_view from, std::string_view to);
BOOL DeleteFile(std::string_view path);
BOOL CreateDirectory(std::string_view path);
// The file's size in bytes, or nothing when it cannot be read (last error set).
std::optional<std::uint64_t> GetFileSize(std::string_view path);

// What tells one version of a file from the next: a file replaced, or written to, since a
// version was taken differs from it.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;  // nanoseconds, the inode's change
    bool operator==(const FileVersion&) const = default;
};
// The version of the file a path names now (a link followed), or nothing when there is none.
std::optional<FileVersion> GetFileVersion(std::string_view path);
std::optional<FileVersion> GetFileVersion(const MachinePath& path);

// Lets group and others read and write the file only as far as they may read and write
// every one of `documents`, and a new file of this process may be shared (its umask); the
// owner reads and writes. For a file made from documents: it is shared no wider than they
// are. A link is not followed. FALSE with the last error set when a document cannot be
// looked at or the file cannot be changed.
BOOL ShareNoWiderThan(const MachinePath& path, const std::vector<MachinePath>& documents);

// A file opened as std::fopen would (mode "wb", "ab", "r+b", ...), or nullptr with the last
// error set: ERROR_SHARING_VIOLATION while it is held, ERROR_ACCESS_DENIED when read-only.
std::FILE* OpenForWriting(std::string_view path, const char* mode = "wb");
// Reading is allowed while a file is held.
std::FILE* OpenForReading(std::string_view path);

// The whole content of a file, or nothing with the last error set. With refuseWhileHeld, a
// held file is not read (ERROR_SHARING_VIOLATION).
std::optional<std::string> ReadWholeFile(std::string_view path, bool refuseWhileHeld = false);
// Replaces a file's content in one step: written to a temporary file beside it, flushed to
// disk and renamed over it, so that a crash leaves the old content or the new, never half.
// Refused as OpenForWriting refuses; the file keeps its permissions and attributes.
BOOL WriteWholeFile(std::string_view path, std::string_view content);

// C:\WINDOWS of the machine and its system folder: C:\WINDOWS\SYSTEM32 on the NT family,
// C:\WINDOWS\SYSTEM on the 9x family (created when missing).
std::string GetWindowsDirectory();
std::string GetSystemDirectory();

// The process's current folder, which relative paths start from.
BOOL SetCurrentDirectory(std::string_view path);
std::string GetCurrentDirectory();

// Holding a file in use: while a FileHold lives (in any process), opening the file for
// writing through OpenForWriting, deleting, moving or overwriting it fails with
// ERROR_SHARING_VIOLATION. A file another program has locked for writing counts as held.
class FileHold {
public:
    explicit FileHold(std::string_view path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// True when some process holds the file (see FileHold).
bool IsFileHeld(std::string_view path);
bool IsFileHeld(const MachinePath& path);

} // namespace win
