/*
 * Registers the driver and the printer with the spooler and repairs the search path when the
 * driver's modules cannot be loaded. AddZintorDriver builds a level-three record (the Windows 9x
 * or the older NT layout) and, when IsWin2000OrLater says so, copies the Windows 2000 set and
 * sends a level-six record instead. An RPC failure is recorded in the road, and a module-not-found
 * failure on the NT family runs RepairSearchPath and one retry. CheckPostScriptDriver runs only on
 * the Windows 9x road; AddZintorPrinter only logs its failure.
 */
#include "PrinterDriver.h"

#include "InstallRoad.h"
#include "Payload.h"
#include "SetupHooks.h"
#include "SetupRegistry.h"
#include "SetupSettings.h"
#include "SetupShell.h"
#include "files/Files.h"
#include "framework/AfxString.h"
#include "framework/WinApp.h"
#include "machine/AsciiCase.h"
#include "spooler/Spooler.h"
#include "system/Environment.h"
#include "system/Shell.h"

#include <vector>

namespace setup {

using namespace win;

namespace {

// 1 June 2005, the date of the product's driver files, as 100 ns steps since 1601.
constexpr std::uint64_t kDriverDate = (11644473600ull + 1117584000ull) * 10000000ull;

// With a broadcast the timeout applies to each window in turn.
constexpr UINT kBroadcastTimeoutMs = 5000;

DRIVER_INFO_3 levelThreeRecord(const InstallRoad& road) {
    DRIVER_INFO_3 driver;
    driver.cVersion = 2;
    driver.pName = kDriverName;
    driver.pEnvironment = road.version.environment();
    driver.pDefaultDataType = "RAW";
    // On the 9x road the file fields are bare names and a dependent-file list is given; on the NT
    // road they are full paths under driverDir with no dependent files.
    if (road.windows9x()) {
        driver.pDriverPath = "Pscript.drv";
        driver.pDataFile = "vexdriver.SPD";
        driver.pConfigFile = "Pscript.drv";
        driver.pHelpFile = "Pscript.hlp";
        driver.pDependentFiles =
            MultiSz({"msprint.cat", "LWNT_470.SPD", "PSCRIPT.DRV", "PSCRIPT.HLP", "PSCRIPT.INI",
                     "TESTPS.TXT", "APPLE380.SPD", "FONTS.MFM", "ICONLIB.DLL", "PSMON.DLL",
                     "VEXDRIVER.SPD"});
    } else {
        driver.pDriverPath = road.driverDir + "\\pscript.dll";
        driver.pDataFile = road.driverDir + "\\gs.PPD";
        driver.pConfigFile = road.driverDir + "\\Zintorui.dll";
        driver.pHelpFile = road.driverDir + "\\Pscript.hlp";
    }
    return driver;
}

DRIVER_INFO_6 levelSixRecord(const InstallRoad& road) {
    DRIVER_INFO_6 driver;
    // Always NT environment and version 3, naming the Windows 2000 set that AddZintorDriver copies
    // just before building this record.
    driver.cVersion = 3;
    driver.pName = kDriverName;
    driver.pEnvironment = kEnvironmentNt;
    driver.pDriverPath = road.driverDir + "\\pscript5.dll";
    driver.pDataFile = road.driverDir + "\\zintorps5.ppd";
    driver.pConfigFile = road.driverDir + "\\ps5ui.dll";
    driver.pHelpFile = road.driverDir + "\\Pscript.hlp";
    driver.pDependentFiles =
        MultiSz({"zintorps5.ppd", "zintor.INI", "zintorui5.DLL", "pscript.ntf"});
    driver.pDefaultDataType = "RAW";
    // The 64-bit count is split into the low and high 32-bit halves of the FILETIME.
    driver.ftDriverDate.dwLowDateTime = static_cast<DWORD>(kDriverDate);
    driver.ftDriverDate.dwHighDateTime = static_cast<DWORD>(kDriverDate >> 32);
    driver.dwlDriverVersion = 0;
    driver.pszMfgName = kMaker;
    driver.pszOEMUrl = ProductWebAddress();
    driver.pszProvider = kMaker;
    return driver;
}

std::string withoutTrailingBackslash(std::string folder) {
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

// Splits path on ';' and compares each non-empty entry, after expanding environment variables and
// dropping one trailing backslash on both sides, ignoring case; e.g. "%SystemRoot%\System32\"
// matches "C:\WINDOWS\system32" when SystemRoot is C:\WINDOWS. A path ending in ';' ends the loop
// on an empty entry.
bool lists(const std::string& path, const std::string& folder) {
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find(';', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string entry = path.substr(start, end - start);
        if (!entry.empty() &&
            equalsIgnoringCase(withoutTrailingBackslash(ExpandEnvironmentStrings(entry)),
                               withoutTrailingBackslash(folder)))
            return true;
        start = end + 1;
    }
    return false;
}

// The value "Path" and its type, or nothing when it could not be read. A value that is not
// there reads as an empty REG_SZ.
std::optional<std::pair<std::string, DWORD>> readSearchPath(HKEY key) {
    DWORD type = 0;
    DWORD size = 0;
    // The first query asks only for size and type; a value of any other type is left untouched.
    LONG result = RegQueryValueEx(key, "Path", &type, nullptr, &size);
    if (result == ERROR_FILE_NOT_FOUND)
        return std::make_pair(std::string(), REG_SZ);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::vector<BYTE> data(size);
    if (RegQueryValueEx(key, "Path", &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The text is cut at the first NUL, which drops the stored terminator.
    std::string text(reinterpret_cast<const char*>(data.data()), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    return std::make_pair(text, type);
}

} // namespace

bool CheckPostScriptDriver(const InstallRoad& road) {
    // Only the presence of Pscript.drv in the driver folder is checked.
    if (GetFileAttributes(road.driverDir + "\\Pscript.drv") != INVALID_FILE_ATTRIBUTES)
        return true;
    AfxMessageBox(
        "Setup has determined you do not have a Postscript Driver installed. A Postscript Driver "
        "must be installed before you can install Zintor on Windows 98 or ME. In order to "
        "install a Postscript Driver, we recommend you install the Apple Laserwriter II NT "
        "printer driver (you don't need the actual printer). Once this is complete, please "
        "re-install Zintor. Step-by-step dialogs and a help file will appear to assist you. We "
        "apologize for the inconvenience.");
    // Neither launch is waited for; the page opens first and the Add Printer dialog follows after
    // the pause. Every path past the check returns false.
    StartProcess("rundll32.exe url.dll,FileProtocolHandler " +
                 road.productFile("res\\drivedir\\download.htm"));
    Pause(5000);
    if (!StartProcess("rundll32.exe shell32.dll,SHHelpShortcuts_RunDLL AddPrinter"))
        WriteSetupLog("Failed to launch Add Printer dialog\r\n");
    return false;
}

void AddZintorDriver(InstallRoad& road) {
    const DRIVER_INFO_3 levelThree = levelThreeRecord(road);
    if (road.windows9x())
        Pause(1000);
    // Cleared first so that a value from an earlier call cannot outlive a success.
    road.rpcUnavailable = false;
    const bool levelSix = IsWin2000OrLater(road.installDir);
    DRIVER_INFO_6 levelSixDriver;
    // The level-three record is built in every case but sent only when level six is not chosen.
    if (levelSix) {
        CopyPayload(road.setupDir, kWindows2000Set, road.driverDir + "\\");
        levelSixDriver = levelSixRecord(road);
    }
    // Sends whichever record was chosen, so the retry after RepairSearchPath resends the same
    // level.
    auto add = [&] {
        return levelSix ? AddPrinterDriver(nullptr, 6, &levelSixDriver)
                        : AddPrinterDriver(nullptr, 3, &levelThree);
    };
    if (add())
        return;
    const DWORD error = GetLastError();
    WriteSetupLog(AfxFormat("AddPrinterDriver: %lu", static_cast<unsigned long>(error)));
    // Only these two errors are handled; any other is just logged. The message appears only when
    // the retry fails with module-not-found again.
    if (error == RPC_S_SERVER_UNAVAILABLE) {
        road.rpcUnavailable = true;
    } else if (error == ERROR_MOD_NOT_FOUND && !road.windows9x()) {
        RepairSearchPath();
        if (!add() && GetLastError() == ERROR_MOD_NOT_FOUND)
            AfxMessageBox("Setup has returned error 126. Please contact " + SupportEmailAddress() +
                          " to resolve this error. We apologize for the inconvenience.");
    }
    Pause(1000);
}

void AddZintorPrinter(const InstallRoad& road) {
    PRINTER_INFO_2 printer;
    printer.pPrinterName = kPrinterName;
    printer.pPortName = kPortName;
    printer.pDriverName = kDriverName;
    printer.pPrintProcessor = "winprint";
    // Only the Windows 9x road marks the printer local.
    printer.Attributes = road.windows9x() ? PRINTER_ATTRIBUTE_LOCAL : 0;
    HANDLE handle = AddPrinter(nullptr, 2, &printer);
    if (!handle) {
        WriteSetupLog(AfxFormat("AddPrinter: %lu", static_cast<unsigned long>(GetLastError())));
        return;
    }
    // The handle only confirms the add and is closed at once.
    ClosePrinter(handle);
}

void RepairSearchPath() {
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSessionEnvironmentKey, 0, KEY_ALL_ACCESS, &key) ==
        ERROR_SUCCESS) {
        const std::string windows = GetWindowsDirectory();
        // Written only after a good read: a path that could not be read is never replaced.
        auto read = windows.empty() ? std::nullopt : readSearchPath(key);
        if (read) {
            auto& [path, type] = *read;
            bool appended = false;
            // Each folder missing from the path is appended in this order with a ';' separator;
            // e.g. "C:\A" lacking all three becomes
            // "C:\A;C:\WINDOWS\system32;C:\WINDOWS;C:\WINDOWS\system32\wbem".
            for (const std::string& folder :
                 {windows + "\\system32", windows, windows + "\\system32\\wbem"}) {
                if (lists(path, folder))
                    continue;
                path += (path.empty() ? "" : ";") + folder;
                appended = true;
            }
            // Rewritten only when something was appended, keeping the value's type (REG_SZ or
            // REG_EXPAND_SZ) and counting the terminating NUL.
            if (appended) {
                std::string stored = path + '\0';
                RegSetValueEx(key, "Path", type, reinterpret_cast<const BYTE*>(stored.data()),
                              static_cast<DWORD>(stored.size()));
            }
        }
        RegCloseKey(key);
    }
    // The broadcast is sent even when the key could not be opened or nothing changed.
    DWORD_PTR answer = 0;
    SendMessageTimeout(HWND_BROADCAST, WM_SETTINGCHANGE, 0, "Environment", SMTO_ABORTIFHUNG,
                       kBroadcastTimeoutMs, &answer);
}

} // namespace setup
