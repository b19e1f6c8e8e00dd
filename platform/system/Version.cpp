#include "system/Version.h"

#include "machine/MachineSettings.h"

#include <array>

namespace win {
namespace {

struct VersionFacts {
    DWORD major;
    DWORD minor;
    DWORD build;
    DWORD platform;
};

// In the order of machine::WindowsVersion.
constexpr std::array<VersionFacts, 6> kVersions = {{
    {4, 0, 950, VER_PLATFORM_WIN32_WINDOWS},
    {4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS},
    {4, 90, 3000, VER_PLATFORM_WIN32_WINDOWS},
    {4, 0, 1381, VER_PLATFORM_WIN32_NT},
    {5, 0, 2195, VER_PLATFORM_WIN32_NT},
    {5, 1, 2600, VER_PLATFORM_WIN32_NT},
}};

const VersionFacts& current() {
    return kVersions[static_cast<std::size_t>(machine::windowsVersion())];
}

template <typename Record> BOOL fill(Record* info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(Record)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& facts = current();
    info->dwMajorVersion = facts.major;
    info->dwMinorVersion = facts.minor;
    info->dwBuildNumber = facts.platform == VER_PLATFORM_WIN32_NT
                              ? facts.build
                              : (facts.major << 24) | (facts.minor << 16) | facts.build;
    info->dwPlatformId = facts.platform;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

} // namespace

DWORD GetVersion() {
    const auto& facts = current();
    DWORD packed = facts.major | (facts.minor << 8) | ((facts.build & 0x7FFF) << 16);
    if (facts.platform != VER_PLATFORM_WIN32_NT)
        packed |= 0x80000000u;
    return packed;
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
    return fill(info);
}

BOOL GetVersionEx(OSVERSIONINFOEX* info) {
    if (!machine::isNtFamily()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!fill(info))
        return FALSE;
    info->wServicePackMajor = 0;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0;
    info->wProductType = VER_NT_WORKSTATION;
    info->wReserved = 0;
    return TRUE;
}

BOOL IsUserAnAdmin() {
    return (!machine::isNtFamily() || machine::isAdministrator()) ? TRUE : FALSE;
}

} // namespace win
