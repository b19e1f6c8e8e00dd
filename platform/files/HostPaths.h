#pragma once

// What the file calls share: a Windows path resolved to the host, and the host's errors in
// Win32 numbers. Not for use outside platform/files and platform/inifile.

#include "machine/AsciiCase.h"
#include "machine/WinTypes.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace win::files {

struct ResolvedPath {
    std::filesystem::path host;
    // Names on this drive are matched without regard to case (every drive but Z:).
    bool caseInsensitive = false;
};

// Nothing for an unmapped drive or a network path.
std::optional<ResolvedPath> resolve(std::string_view windowsPath);

// The Win32 error for a failed host call on the given path (errno in `error`): a missing
// file is ERROR_FILE_NOT_FOUND, a missing folder on the way ERROR_PATH_NOT_FOUND.
DWORD win32ErrorFor(int error, const std::filesystem::path& host);

// The Windows attributes of a host entry; INVALID_FILE_ATTRIBUTES with the last error set
// when the entry or its stored attributes cannot be had. A name starting with "." is hidden,
// a file without write bits read-only.
DWORD hostAttributes(const std::filesystem::path& host);

// Whether any process holds the file (FileHold) through an open descriptor of it.
bool isHeld(int fd);
bool isHeld(const std::filesystem::path& host);

} // namespace win::files
