/*
 * Removes the printer, its driver and its monitor through the spooler first, then deletes their
 * registry keys directly, and last removes the uninstall entry. UninstallPrinter remembers whether
 * the spooler refused any of these for want of rights. The finish for the Windows family then
 * deletes the keys the spooler may have left behind, restarts the spooler on the NT family, and
 * uses that refusal to decide whether the entry may go. Failures are written to the setup log and
 * do not stop the road.
 */
#include "Uninstall.h"

#include "InstallRoad.h"
#include "SetupRegistry.h"
#include "SetupShell.h"
#include "framework/AfxString.h"
#include "framework/WinApp.h"
#include "inifile/ProfileFiles.h"
#include "msgloop/MessageLoop.h"
#include "spooler/Spooler.h"
#include "system/Services.h"
#include "system/Shell.h"

#include <chrono>

namespace setup {

using namespace win;

namespace {

// A stop lets running jobs end first; the spooler has never needed this long.
constexpr auto kServiceStateBound = std::chrono::seconds(30);
// This is the pause between status queries: at most 600 queries fit in the 30-second bound.
constexpr DWORD kPollMs = 50;

// Polls until the service reports the wanted state, and returns false when the bound passes first.
bool waitForState(SC_HANDLE service, DWORD wanted) {
    const auto until = std::chrono::steady_clock::now() + kServiceStateBound;
    SERVICE_STATUS status;
    while (QueryServiceStatus(service, &status) && status.dwCurrentState != wanted) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        Sleep(kPollMs);
    }
    return status.dwCurrentState == wanted;
}

// Logs the call's failure; true when the spooler refused it for want of rights.
bool logFailure(const char* call) {
    // The error is read first because writing the log makes further calls that can change the last
    // error.
    const DWORD error = GetLastError();
    WriteSetupLog(AfxFormat("%s: %lu", call, static_cast<unsigned long>(error)));
    return error == ERROR_ACCESS_DENIED;
}

// True when the spooler refused it for want of rights. A printer that is not there is
// passed over without a word.
bool deletePrinter() {
    HANDLE printer = 0;
    PRINTER_DEFAULTS defaults;
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    if (!OpenPrinter(kPrinterName, &printer, &defaults))
        return GetLastError() != ERROR_INVALID_PRINTER_NAME && logFailure("OpenPrinter");
    // Because of the short circuit, the log is written only when the deletion fails. It is logged
    // under the name "startrpc".
    const bool refused = !DeletePrinter(printer) && logFailure("startrpc");
    ClosePrinter(printer);
    return refused;
}

void finishWindows9x(bool silent) {
    // When the parent key does not open there is no result and nothing is logged. Otherwise the
    // return is always logged, with a second line when it is a real failure.
    if (auto result = DeleteSubkey(kDrivers9xKey, kDriverName, Deletion::Tree)) {
        WriteSetupLog(
            AfxFormat("RegDeleteKey Windows 4.0 return: %lu", static_cast<unsigned long>(*result)));
        // A driver key that is not there any more is no failure.
        if (*result != ERROR_SUCCESS && *result != ERROR_FILE_NOT_FOUND)
            WriteSetupLog(
                AfxFormat("RegDeleteKey 4.0 Driver: %lu", static_cast<unsigned long>(*result)));
    }
    const std::string settings = SettingsFile(GetInstallDir());
    // An empty "Uninstall" setting marks the first run on the 9x family: that run asks for a
    // reboot. On a later run the entry is removed, but only when the run is not silent.
    const std::string uninstall =
        GetPrivateProfileString(kSettingsSection, "Uninstall", "", settings);
    if (!silent) {
        if (uninstall.empty()) {
            AfxMessageBox("Please reboot to fully remove the ZINTOR Printer Driver");
        } else {
            AfxMessageBox("Please uninstall Edrovan if it is on your system and then delete "
                          "..\\zintor and its contents from your computer to fully uninstall "
                          "zintor.");
            DeleteUninstallEntry();
        }
    }
    // This is written on silent runs too, so a silent first run turns the next run into the second
    // one.
    WritePrivateProfileString(kSettingsSection, "Uninstall", "1", settings);
}

void finishNt(bool silent, bool refused) {
    // The printer and monitor keys go as trees with their subkeys. The driver keys use the plain
    // deletion.
    DeleteSubkey(kPrintersKey, kPrinterName, Deletion::Tree);
    DeleteSubkey(kDriversNtVersion2Key, kDriverName);
    DeleteSubkey(kDriversNtVersion3Key, kDriverName);
    DeleteSubkey(kMonitorsKey, kMonitorName, Deletion::Tree);
    // This is the second spooler restart on this family; the first came before the driver and
    // monitor deletions.
    RestartSpooler();
    // Nothing the spooler refused was removed: the entry stays for a run with rights.
    if (refused) {
        if (!silent)
            AfxMessageBox("Your user account does not have administrative rights and cannot "
                          "remove the ZINTOR printer from this computer. Please obtain "
                          "administrative rights and run the uninstall again.");
        return;
    }
    if (!silent)
        AfxMessageBox("Please uninstall Edrovan if it is on your system and then delete c:\\zintor "
                      "and its contents from your computer to fully uninstall zintor.");
    DeleteUninstallEntry();
}

} // namespace

void UninstallPrinter(bool silent) {
    // refused collects the printer's refusal along with those of the driver and monitor deletions.
    // The logging call sits left of "||", so each failure is logged even after an earlier refusal.
    bool refused = deletePrinter();
    const VersionFlags version = ReadVersionFlags();
    if (!version.windows9x())
        RestartSpooler();
    if (!DeletePrinterDriver(nullptr, version.environment(), kDriverName))
        refused = logFailure("DeletePrinterDriver") || refused;
    if (!DeleteMonitor(nullptr, version.environment(), kMonitorName))
        refused = logFailure("DeleteMonitor") || refused;
    // Plain deletions run on both families. On the NT family, finishNt repeats the printer and
    // monitor deletions as tree deletions.
    DeleteSubkey(kPrintersKey, kPrinterName);
    DeleteSubkey(kMonitorsKey, kMonitorName);
    // The 9x family has no rights to refuse.
    if (version.windows9x())
        finishWindows9x(silent);
    else
        finishNt(silent, refused);
}

bool RestartSpooler() {
    // Every handle that opens is closed on each path out.
    SC_HANDLE manager = OpenSCManager(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager)
        return false;
    SC_HANDLE service =
        OpenService(manager, "Spooler", SERVICE_STOP | SERVICE_START | SERVICE_QUERY_STATUS);
    if (!service) {
        CloseServiceHandle(manager);
        return false;
    }
    SERVICE_STATUS status;
    // A stop the service refuses, for example when it is already stopped, skips the wait. The
    // start is still attempted.
    if (ControlService(service, SERVICE_CONTROL_STOP, &status))
        waitForState(service, SERVICE_STOPPED);
    // running stays false unless the start succeeds and the service reports running within the
    // bound.
    bool running = false;
    if (!StartService(service, 0, nullptr))
        logFailure("StartService");
    else if (!(running = waitForState(service, SERVICE_RUNNING)))
        WriteSetupLog("StartService: the Spooler service did not start in time");
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return running;
}

int DeleteUninstallEntry() {
    DeleteSubkey(kUninstallKey, kUninstallEntry);
    SHChangeNotify(SHCNE_CREATE | SHCNE_MKDIR | SHCNE_RMDIR, SHCNF_IDLIST, nullptr, nullptr);
    // Always returns 1, whatever the deletion returned.
    return 1;
}

} // namespace setup
