#pragma once

// The values of a redirected port, kept under its monitor's key in the registry
// ("...\Print\Monitors\<monitor>\Ports\<port>").

#include "machine/WinTypes.h"

#include <optional>
#include <string>

namespace zq::printer {

inline constexpr const char* kMonitorsKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr const char* kProductMonitor = "ZINTOR Monitor";

struct PortConfiguration {
    std::string key; // the port's registry key, under HKEY_LOCAL_MACHINE
    std::string command;
    std::string arguments; // "%1" stands for the converter's output file
    // 0: the converter places its output itself; otherwise the product takes the file "%1".
    win::DWORD output = 1;
};

// The port's values, looked for under the product's monitor first, then under every other
// monitor; nothing when no monitor has that port.
std::optional<PortConfiguration> readPortConfiguration(const std::string& port);

} // namespace zq::printer
