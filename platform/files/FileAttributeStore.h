#pragma once

// The attributes Linux has no place for (hidden, system, archive, and read-only of a
// folder), kept in one SQLite table of the machine so that every process sees them. A row
// belongs to a host path and to the inode the file had when it was set: a file deleted and
// made anew behind the platform's back does not inherit it.

#include "machine/WinTypes.h"

#include <filesystem>
#include <sys/types.h>

namespace win::files {

DWORD storedAttributes(const std::filesystem::path& host, ino_t inode);
// Bits 0 forget the row.
bool storeAttributes(const std::filesystem::path& host, ino_t inode, DWORD bits);
void forgetAttributes(const std::filesystem::path& host);
// A file or a folder (with all below it) renamed.
void moveAttributes(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace win::files
