/*
 * Names shared across the setup steps: what the printer, port, monitor and driver are registered
 * under, the two spooler environment names, the registry paths the steps open, and the settings
 * file's section.
 */
#pragma once

// The names the setup program installs under and the registry keys it touches, all under
// HKEY_LOCAL_MACHINE.

namespace setup {

inline constexpr const char* kPrinterName = "ZINTOR";
inline constexpr const char* kPortName = "ZINTORPORT";
inline constexpr const char* kMonitorName = "ZINTOR Monitor";
inline constexpr const char* kDriverName = "ZINTOR Printer Driver";
inline constexpr const char* kMaker = "Zintor Corporation";

// VersionFlags::environment picks one of these; each matches the environment segment of the driver
// keys below.
inline constexpr const char* kEnvironment9x = "Windows 4.0";
inline constexpr const char* kEnvironmentNt = "Windows NT x86";

inline constexpr const char* kProductKey = "Software\\Zintor";
inline constexpr const char* kPrintersKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr const char* kMonitorsKey = "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr const char* kDrivers9xKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Drivers";
// Version-2 and Version-3 correspond to the cVersion 2 and 3 that the level-three and level-six
// driver records set.
inline constexpr const char* kDriversNtVersion2Key =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-2";
inline constexpr const char* kDriversNtVersion3Key =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3";
inline constexpr const char* kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr const char* kUninstallEntry = "Zintor";
inline constexpr const char* kIniFileMappingKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\IniFileMapping";
inline constexpr const char* kSessionEnvironmentKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The section of the settings file that holds "IsXPor2000" and "Uninstall".
inline constexpr const char* kSettingsSection = "Parameters";

} // namespace setup
