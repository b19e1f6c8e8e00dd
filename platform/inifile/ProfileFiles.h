#pragma once

// The Win32 profile-file functions, in the syntax of IniDocument.h (a value is everything
// after the first "=", blanks included). A file name without a folder lives in the Windows
// folder of the machine. Writes reach the file at once, written beside it and renamed over;
// writes of several processes to one file wait for each other, so none is lost (one that
// waits more than ten seconds fails with ERROR_SHARING_VIOLATION). A file held in use
// (FileHold) is still read but not written (ERROR_SHARING_VIOLATION). A call with no
// section, no key and no value flushes the cache for that file and returns TRUE.

#include "machine/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace win {

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName);
UINT GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                          std::string_view fileName);
// A missing key (nullopt) deletes the section; a missing value deletes the key.
BOOL WritePrivateProfileString(std::optional<std::string_view> section,
                               std::optional<std::string_view> key,
                               std::optional<std::string_view> value, std::string_view fileName);

} // namespace win
