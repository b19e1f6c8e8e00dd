/*
 * Registers the port monitor with the spooler and then writes its port's configuration under the
 * monitor's registry key. Only a denied AddMonitor stops the road; other AddMonitor failures are
 * logged and the road goes on, and registry failures pass without a word. The port values point
 * the monitor at the converter beside the setup program, with PortArguments as its command line
 * and kPrinterName as its printer.
 */
#include "PortMonitor.h"

#include "InstallRoad.h"
#include "SetupHooks.h"
#include "SetupRegistry.h"
#include "SetupShell.h"
#include "framework/AfxString.h"
#include "framework/WinApp.h"
#include "spooler/Spooler.h"

namespace setup {

using namespace win;

namespace {

void writePortValues(HKEY port, const std::string& setupDir) {
    SetString(port, "Arguments", PortArguments(setupDir));
    // Unquoted: the port monitor takes "Command" whole, as one path.
    SetString(port, "Command", setupDir + "\\res\\convert\\gswin32c.exe");
    SetDword(port, "Delay", 300);
    SetString(port, "Description", "ZINTOR Redirected Port");
    SetDword(port, "LogFileDebug", 0);
    SetString(port, "LogFileName", "");
    SetDword(port, "LogFileUse", 0);
    SetDword(port, "Output", 1);
    SetString(port, "Printer", kPrinterName);
    SetDword(port, "PrintError", 0);
    SetDword(port, "RunUser", 0);
    SetDword(port, "ShowWindow", 2);
}

} // namespace

std::string PortArguments(const std::string& setupDir) {
    // Example: setupDir "C:\S" gives @"C:\S\res\pdfwrite.rsp" -sOutputFile="%1" -c save pop -f -,
    // with %1 kept literally in the stored value.
    return "@\"" + setupDir + "\\res\\pdfwrite.rsp\" -sOutputFile=\"%1\" -c save pop -f -";
}

bool RegisterMonitorAndPort(const InstallRoad& road) {
    // Only the NT family waits before AddMonitor.
    if (!road.windows9x())
        Pause(3000);
    MONITOR_INFO_2 monitor{kMonitorName, road.version.environment(), road.monitorDll};
    if (!AddMonitor(nullptr, 2, &monitor)) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED) {
            AfxMessageBox("Your user account does not have administrative rights and cannot add "
                          "a printer to this computer. Please obtain administrative rights and "
                          "run install again.");
            return false;
        }
        WriteSetupLog(AfxFormat("AddMonitor: %lu", static_cast<unsigned long>(error)));
        Pause(1000);
    }
    Pause(1000);

    HKEY monitorKey = 0, ports = 0, port = 0;
    // The monitor's key is opened or created even when AddMonitor failed, and a failure here still
    // returns true: the port values are then simply not written.
    if (OpenOrCreateKey(HKEY_LOCAL_MACHINE, std::string(kMonitorsKey) + "\\" + kMonitorName,
                        &monitorKey) != ERROR_SUCCESS)
        return true;
    if (RegCreateKeyEx(monitorKey, "Ports", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &ports) ==
        ERROR_SUCCESS) {
        if (RegCreateKeyEx(ports, kPortName, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &port) ==
            ERROR_SUCCESS) {
            writePortValues(port, road.setupDir);
            RegCloseKey(port);
        }
        RegCloseKey(ports);
    }
    RegCloseKey(monitorKey);
    return true;
}

} // namespace setup
