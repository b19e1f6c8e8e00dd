#pragma once

// Windows paths on the host. Drive C: is the machine's drive_c folder, Z: is the host's root
// and the current drive, so "\home\ann\a.doc", "Z:\home\ann\a.doc" and "/home/ann/a.doc" all
// name /home/ann/a.doc. Both "\" and "/" separate folders; drive letters and names are
// matched as the host spells them, except that a path under drive C: is matched without
// regard to case, as Windows does.

#include "machine/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace win {

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// The host path a Windows path names; nothing for a drive that is not mapped.
std::optional<std::filesystem::path> HostPath(std::string_view windowsPath);
// The Windows path of a host path: C:\... under drive_c, Z:\... elsewhere.
std::string WindowsPath(const std::filesystem::path& hostPath);

// Attributes are kept by the platform beside the host's own (directory, read-only).
DWORD GetFileAttributes(std::string_view path);
BOOL SetFileAttributes(std::string_view path, DWORD attributes);

// The directory search with the given attributes, as the file system's Dir does it: the
// name of the first entry matching the pattern (wildcards * and ? in the last part), or ""
// when none. Normal, read-only and archived files are always found; hidden, system and
// folder entries only when their attribute is asked for.
std::string Dir(std::string_view pattern, DWORD attributes = 0);

// Results as Win32: TRUE on success, otherwise FALSE and GetLastError() says why.
BOOL CopyFile(std::string_view from, std::string_view to, BOOL failIfExists);
BOOL MoveFile(std::string_view from, std::string_view to);
BOOL DeleteFile(std::string_view path);
BOOL CreateDirectory(std::string_view path);
// The file's size in bytes, or nothing when it cannot be read (last error set).
std::optional<std::uint64_t> GetFileSize(std::string_view path);

// C:\WINDOWS and C:\WINDOWS\SYSTEM32 of the machine (created when missing).
std::string GetWindowsDirectory();
std::string GetSystemDirectory();

// Holding a file in use: while a FileHold lives (in any process), opening the file for
// writing through OpenForWriting, deleting, moving or overwriting it fails with
// ERROR_SHARING_VIOLATION.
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

} // namespace win
