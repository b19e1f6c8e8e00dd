#pragma once

// The version of Windows the machine plays (platform/machine's setting), as GetVersion packs
// it and as GetVersionEx fills the version records.

#include "machine/WinTypes.h"

namespace win {

inline constexpr DWORD VER_PLATFORM_WIN32s = 0;
inline constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

inline constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFO {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};

struct OSVERSIONINFOEX {
    DWORD dwOSVersionInfoSize = sizeof(OSVERSIONINFOEX);
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
    WORD wServicePackMajor = 0;
    WORD wServicePackMinor = 0;
    WORD wSuiteMask = 0;
    BYTE wProductType = 0;
    BYTE wReserved = 0;
};

// The low byte is the major version, the next byte the minor one. The top bit is set on the
// 9x family; the 15 bits below it hold the build number (on 9x these bits are reserved by
// Windows; here they carry the build as well).
DWORD GetVersion();

// Refused (FALSE, ERROR_INVALID_PARAMETER) when dwOSVersionInfoSize does not name the
// record's size. The extended record is refused on Windows 95, 98 and ME, which lack it.
// On 9x the build number's high word repeats the major and minor version, as Windows fills
// it there; the build is its low word.
BOOL GetVersionEx(OSVERSIONINFO* info);
BOOL GetVersionEx(OSVERSIONINFOEX* info);

// Whether the user holds administrative rights: always on the 9x family, which has none to
// withhold; the machine's setting on the NT family.
BOOL IsUserAnAdmin();

} // namespace win
