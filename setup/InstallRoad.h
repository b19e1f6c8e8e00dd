#pragma once

// The install road: what its steps share (the folders, the version flags, the monitor DLL
// and the RPC flag of one run) and the road itself.

#include "SetupNames.h"

#include <string>

namespace setup {

// The platform's packed version number, read afresh: the NT family has the top bit clear, the
// low byte is the major version.
struct VersionFlags {
    bool isWinNt = false;
    bool isWin4 = false;
    // Every other combination takes the NT roads.
    bool windows9x() const { return !isWinNt && isWin4; }
    const char* environment() const { return windows9x() ? kEnvironment9x : kEnvironmentNt; }
};
VersionFlags ReadVersionFlags();

struct InstallRoad {
    std::string installDir; // the product's install root, with its trailing backslash
    std::string driverDir;  // the spooler's driver folder, without one
    std::string setupDir;   // the running program's folder, without one
    std::string sysDir;     // the system folder, with one
    VersionFlags version;
    std::string monitorDll;
    bool rpcUnavailable = false;

    bool windows9x() const { return version.windows9x(); }
    // A file of the payload beside the running program.
    std::string payloadFile(const std::string& name) const;
    // A file of the installed product.
    std::string productFile(const std::string& relative) const;
    std::string settingsFile() const;
};

// "IsXPor2000" of the settings file under installDir, read on every call: 1 is true, 0 (also
// empty or not a number) false, anything else (missing reads as 2) asks whether the platform's
// major version is above 4.
bool IsWin2000OrLater(const std::string& installDir);

// Runs the install road to its end or to a stop; what was done before a stop stays done.
void InstallPrinter();

} // namespace setup
