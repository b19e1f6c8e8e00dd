#include "Upgrade.h"

#include "InstallRoad.h"
#include "SetupRegistry.h"
#include "SetupShell.h"
#include "Uninstall.h"
#include "files/Files.h"
#include "framework/AfxString.h"
#include "framework/File.h"
#include "framework/WinApp.h"
#include "machine/AsciiCase.h"
#include "spooler/Spooler.h"

#include <vector>

namespace setup {

using namespace win;

namespace {

bool exists(const std::string& path) {
    CFileStatus status;
    return CFile::GetStatus(path, status) != FALSE;
}

bool sameSize(const std::string& oldDll, const std::string& newDll) {
    CFileStatus oldStatus, newStatus;
    // A status that cannot be read counts as equal.
    if (!CFile::GetStatus(newDll, newStatus) || !CFile::GetStatus(oldDll, oldStatus))
        return true;
    return oldStatus.m_size == newStatus.m_size;
}

void removeOlderWindows9xInstallation() {
    HANDLE printer = 0;
    PRINTER_DEFAULTS defaults;
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    if (OpenPrinter(kPrinterName, &printer, &defaults)) {
        if (!DeletePrinter(printer))
            AfxMessageBox("In order to upgrade zintor you must delete the existing ZINTOR printer "
                          "from Windows Printer Settings and re-run setup.");
        ClosePrinter(printer);
    }
    DeleteMonitor(nullptr, kEnvironment9x, kMonitorName);
    DeleteSubkey(kPrintersKey, kPrinterName);
    DeleteSubkey(kMonitorsKey, kMonitorName);
    if (auto result = DeleteSubkey(kDrivers9xKey, kDriverName))
        WriteSetupLog(
            AfxFormat("RegDeleteKey Windows 4.0 return: %lu", static_cast<unsigned long>(*result)));
    AfxMessageBox("In order to upgrade zintor you must reboot and then re-run setup.");
}

// Whether a printer still uses the driver; also when the printers cannot be listed.
bool driverInUse() {
    std::vector<PRINTER_INFO_2> printers;
    if (!EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, &printers))
        return true;
    for (const auto& printer : printers)
        if (equalsIgnoringCase(printer.pDriverName, kDriverName))
            return true;
    return false;
}

void clearLeftoverNtKeys() {
    DeleteSubkey(kPrintersKey, kPrinterName);
    DeleteSubkey(kPrintersKey, "ZINTOR,0");
    DeleteSubkey(kMonitorsKey, kMonitorName);
    // A live printer keeps its driver until the driver step replaces it: should that step
    // fail, the printer is not left with a driver that is no longer registered.
    if (driverInUse())
        return;
    DeleteSubkey(kDriversNtVersion2Key, kDriverName);
    DeleteSubkey(kDriversNtVersion3Key, kDriverName);
}

} // namespace

bool RemoveOlderMonitor(const InstallRoad& road) {
    const std::string oldDll = road.sysDir + road.monitorDll;
    const std::string newDll = road.payloadFile(road.monitorDll);
    // Checked before the old DLL goes, so that a broken payload changes nothing.
    if (!exists(newDll)) {
        WriteSetupLog(AfxFormat("Monitor DLL missing from the payload: %s", newDll.c_str()));
        return false;
    }
    DeleteFile(oldDll);
    if (road.windows9x()) {
        if (!exists(oldDll) || sameSize(oldDll, newDll))
            return true;
        removeOlderWindows9xInstallation();
        return false;
    }
    if (exists(oldDll)) {
        UninstallPrinter(true);
        DeleteFile(oldDll);
        if (exists(oldDll)) {
            AfxMessageBox("In order to upgrade zintor you must reboot and re-run setup. Note: "
                          "Administrative privileges may also be necessary.");
            return false;
        }
    }
    clearLeftoverNtKeys();
    return true;
}

} // namespace setup
