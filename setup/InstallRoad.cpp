/*
 * Runs the printer install as one straight road: InstallPrinter fills an InstallRoad step by step
 * (install root, driver folder, setup folder, system folder, version flags, monitor DLL) and hands
 * it to each step in turn. A step that returns false ends the road at once, and everything done
 * before it stays in place; steps without a result let the road go on whatever happened. The
 * product folder and the spooler's driver folder are checked before anything is written, files are
 * copied before the monitor, driver and printer records that name them, and the driver data and
 * default DevMode are stored only after the printer is added.
 */
#include "InstallRoad.h"

#include "Completion.h"
#include "DriverData.h"
#include "InstallStops.h"
#include "Payload.h"
#include "PortMonitor.h"
#include "PrinterDriver.h"
#include "SetupRegistry.h"
#include "SetupShell.h"
#include "Upgrade.h"
#include "files/Files.h"
#include "framework/AfxString.h"
#include "inifile/ProfileFiles.h"
#include "spooler/Spooler.h"
#include "system/Version.h"

#include <cstdlib>

namespace setup {

using namespace win;

namespace {

// The NT family may map an INI file to the registry; the settings file must be the file.
void removeIniFileMapping() {
    // Deletes the mapping entry for the settings file name, creating the mapping key if it is
    // absent; the all-empty profile write that follows is the profile API's form for flushing its
    // cached copy of that file.
    HKEY key = 0;
    if (OpenOrCreateKey(HKEY_LOCAL_MACHINE, kIniFileMappingKey, &key) == ERROR_SUCCESS) {
        RegDeleteKey(key, "zintor.ini");
        RegCloseKey(key);
    }
    WritePrivateProfileString(std::nullopt, std::nullopt, std::nullopt, "zintor.ini");
}

const char* trueOrFalse(bool value) {
    return value ? "TRUE" : "FALSE";
}

} // namespace

// Example: a packed value with the top bit clear and low byte 5 gives isWinNt and isWin4 both true
// (an NT road); top bit set with low byte 4 gives windows9x().
VersionFlags ReadVersionFlags() {
    const DWORD version = GetVersion();
    VersionFlags flags;
    flags.isWinNt = (version & 0x80000000u) == 0;
    flags.isWin4 = (version & 0xFF) >= 4;
    return flags;
}

// setupDir has no trailing backslash, so the separator is added here.
std::string InstallRoad::payloadFile(const std::string& name) const {
    return setupDir + "\\res\\drivedir\\" + name;
}

// installDir already ends in a backslash; e.g. "C:\P\" with "res\drivedir" gives
// "C:\P\zintor\res\drivedir".
std::string InstallRoad::productFile(const std::string& relative) const {
    return installDir + "zintor\\" + relative;
}

std::string InstallRoad::settingsFile() const {
    return SettingsFile(installDir);
}

bool IsWin2000OrLater(const std::string& installDir) {
    const std::string text =
        GetPrivateProfileString(kSettingsSection, "IsXPor2000", "2", SettingsFile(installDir));
    const long number = std::strtol(text.c_str(), nullptr, 10);
    if (number == 1)
        return true;
    if (number == 0)
        return false;
    // The extended structure is tried first and the basic one second; when both queries fail the
    // answer is false.
    OSVERSIONINFOEX extended;
    if (GetVersionEx(&extended))
        return extended.dwMajorVersion > 4;
    OSVERSIONINFO basic;
    if (GetVersionEx(&basic))
        return basic.dwMajorVersion > 4;
    return false;
}

void InstallPrinter() {
    InstallRoad road;
    road.installDir = GetInstallDir();
    // Checked before the spooler is asked anything, so a bad install root stops the road with
    // nothing changed.
    if (!ProductFolderPresent(road))
        return;
    // Without the driver folder every copy would go to "\<name>": nothing may change then.
    if (!GetPrinterDriverDirectory(nullptr, nullptr, 1, &road.driverDir) ||
        road.driverDir.empty()) {
        const DWORD error = GetLastError();
        WriteSetupLog(AfxFormat("GetPrinterDriverDirectory failed: %lu\r\n",
                                static_cast<unsigned long>(error)));
        ReportDriverFolderFailure(road, error);
        return;
    }
    road.setupDir = GetModuleDir();
    road.sysDir = GetSystemDirectory();
    if (road.sysDir.empty()) {
        WriteSetupLog("GetSystemDirectory failed\r\n");
        return;
    }
    // The trailing backslash lets monitor DLL names be appended directly by CopyPayload.
    road.sysDir += "\\";

    road.version = ReadVersionFlags();
    WriteSetupLog(AfxFormat("is_winnt = %s", trueOrFalse(road.version.isWinNt)));
    WriteSetupLog(AfxFormat("is_win4 = %s", trueOrFalse(road.version.isWin4)));
    // Each family has its own monitor DLL; MonitorDlls pairs it with its companion for the copy
    // into the system folder.
    road.monitorDll = road.version.isWinNt ? "vexmon.dll" : "vexmon95.dll";

    // A false result stops the road before any file is copied.
    if (!RemoveOlderMonitor(road))
        return;
    CopyPayload(road.setupDir, MonitorDlls(road.monitorDll), road.sysDir);
    WriteSetupLog(AfxFormat("Printer Driver Directory: %s", road.driverDir.c_str()));
    // Only the Windows 9x road clears "Uninstall" in the settings file; the NT road drops the INI
    // mapping before copying its set.
    if (road.windows9x()) {
        CopyPayload(road.setupDir, kWindows9xSet, road.driverDir + "\\");
        WritePrivateProfileString(kSettingsSection, "Uninstall", "", road.settingsFile());
    } else {
        removeIniFileMapping();
        CopyPayload(road.setupDir, kNtSet, road.driverDir + "\\");
    }
    CopyPayload(road.setupDir, kCommonSet, road.driverDir + "\\");

    // Registration runs after the copies, since the monitor and driver records name the copied
    // files.
    if (!RegisterMonitorAndPort(road))
        return;
    if (road.windows9x() && !CheckPostScriptDriver(road))
        return;
    AddZintorDriver(road);
    AddZintorPrinter(road);
    // The || skips the DevMode when the driver data fails; either failure reports an unfinished
    // install, which writes the uninstall entry because the printer already exists.
    if (!StoreDriverData(road) || !StoreDefaultDevMode(road)) {
        ReportUnfinishedInstall(road);
        return;
    }
    CompleteInstall(road);
}

} // namespace setup
