#pragma once

// The attributes Linux has no place for (hidden, system, archive, and read-only of a
// folder), kept in one SQLite table of the machine so that every process sees them. A row
// belongs to a host path and to the inode the file had when it was set: a file deleted and
// made anew behind the platform's back does not inherit it. A store that cannot be read or
// written fails the call with the last error set: ERROR_FILE_CORRUPT for a damaged database,
// ERROR_IO_DEVICE otherwise. No database yet means no stored attributes.

#include "machine/WinTypes.h"

#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace win::files {

std::optional<DWORD> storedAttributes(const std::filesystem::path& host, ino_t inode);
// Bits 0 forget the row.
bool storeAttributes(const std::filesystem::path& host, ino_t inode, DWORD bits);
bool forgetAttributes(const std::filesystem::path& host);
// A file or a folder (with all below it) renamed.
bool moveAttributes(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace win::files
