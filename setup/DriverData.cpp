#include "DriverData.h"

#include "InstallRoad.h"
#include "Payload.h"
#include "SetupRegistry.h"
#include "SetupShell.h"

namespace setup {

using namespace win;

namespace {

const std::string kPrinterKey = std::string(kPrintersKey) + "\\" + kPrinterName;

// The printer's key, never created here: without the printer there is nothing to configure.
bool openPrinterKey(HKEY* key) {
    return RegOpenKeyEx(HKEY_LOCAL_MACHINE, kPrinterKey, 0, KEY_ALL_ACCESS, key) == ERROR_SUCCESS;
}

// The file's bytes, or nothing after logging why with the texts given.
std::optional<std::string> readDataFile(const std::string& path, const std::string& openFailed,
                                        const std::string& memoryFailed) {
    FileBytes read = ReadFileBytes(path);
    switch (read.failure) {
    case FileBytes::Failure::Open:
        WriteSetupLog(openFailed);
        return std::nullopt;
    case FileBytes::Failure::Memory:
        WriteSetupLog(memoryFailed);
        return std::nullopt;
    case FileBytes::Failure::Read:
        WriteSetupLog("Failed to read file\r\n");
        return std::nullopt;
    case FileBytes::Failure::None:
        break;
    }
    return std::move(read.bytes);
}

bool storeDriverData(const InstallRoad& road, HKEY data) {
    auto fontTable = readDataFile(road.payloadFile("fontsub.tbl"), "Failed to open fontsub.tbl\r\n",
                                  "Failed to allocate memory\r\n");
    if (!fontTable)
        return false;
    if (!IsWin2000OrLater(road.installDir)) {
        SetDword(data, "TTFontSubTableSize", static_cast<DWORD>(fontTable->size()));
        SetBinary(data, "TTFontSubTable", *fontTable);
    }
    const std::string name =
        IsWin2000OrLater(road.installDir) ? "printerdata5.dat" : "printerdata.dat";
    auto printerData = readDataFile(road.payloadFile(name), "Failed to open " + name + "\r\n",
                                    "Failed to open allocate memory.dat\r\n");
    if (!printerData)
        return false;
    SetBinary(data, "PrinterData", *printerData);
    return true;
}

} // namespace

bool StoreDriverData(const InstallRoad& road) {
    HKEY printer = 0;
    if (!openPrinterKey(&printer))
        return true;
    HKEY data = 0;
    bool going = true;
    if (RegCreateKeyEx(printer, "PrinterDriverData", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                       &data) == ERROR_SUCCESS) {
        going = storeDriverData(road, data);
        RegCloseKey(data);
    }
    RegCloseKey(printer);
    return going;
}

bool StoreDefaultDevMode(const InstallRoad& road) {
    const std::string name = road.windows9x()                    ? "dfdevmd.dat"
                             : IsWin2000OrLater(road.installDir) ? "dfdevmdnt5.dat"
                                                                 : "dfdevmdnt.dat";
    HKEY printer = 0;
    if (!openPrinterKey(&printer))
        return true;
    auto devMode = readDataFile(road.productFile("res\\drivedir\\" + name),
                                "Failed to open " + name + "\r\n", "Failed to allocate memory\r\n");
    if (devMode)
        SetBinary(printer, "Default DevMode", *devMode);
    RegCloseKey(printer);
    return devMode.has_value();
}

} // namespace setup
