#pragma once

// What the file calls share: the host's errors in Win32 numbers, attributes and holds of host
// files. Not for use outside platform/files and platform/inifile.

#include "machine/AsciiCase.h"
#include "machine/WinTypes.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace win::files {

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

// Flushes a folder's entries, so that a file renamed into it keeps its new name after a crash.
// A failure is let pass: the rename has been done by then.
void syncFolder(const std::filesystem::path& folder);

} // namespace win::files
