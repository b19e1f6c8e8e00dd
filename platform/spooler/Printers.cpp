#include "registry/Registry.h"
#include "spooler/PrinterHandles.h"
#include "spooler/Spooler.h"
#include "spooler/SpoolerState.h"
#include "system/Version.h"

namespace win {
using namespace spooler_detail;

namespace {

// The printer's key name as stored, found without regard to case.
std::optional<std::string> installedPrinter(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    for (const auto& printer : registry::subKeys(HKEY_LOCAL_MACHINE, printersKey()))
        if (equalsIgnoringCase(printer, name))
            return printer;
    return std::nullopt;
}

bool validPrinterName(const std::string& name) {
    return !name.empty() && name.size() <= 220 && name.find_first_of("\\,") == std::string::npos;
}

DWORD readNumber(const std::string& key, std::string_view name) {
    DWORD value = 0;
    registry::readDword(HKEY_LOCAL_MACHINE, key, name, &value);
    return value;
}

bool administers(DWORD access) {
    return (access & PRINTER_ACCESS_ADMINISTER) != 0;
}

} // namespace

HANDLE AddPrinter(const char* pName, DWORD Level, const PRINTER_INFO_2* info) {
    const DWORD previous = GetLastError();
    if (!reachable(pName))
        return 0;
    if (Level != 2)
        return fail(ERROR_INVALID_LEVEL);
    if (!mayChange())
        return 0;
    if (!info)
        return fail(ERROR_INVALID_PARAMETER);
    if (!validPrinterName(info->pPrinterName))
        return fail(ERROR_INVALID_PRINTER_NAME);
    if (installedPrinter(info->pPrinterName))
        return fail(ERROR_PRINTER_ALREADY_EXISTS);
    if (info->pDriverName.empty() ||
        driverVersionKeys(localEnvironment(), info->pDriverName).empty())
        return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    if (!isBuiltInPort(info->pPortName) && !monitorOfPort(info->pPortName))
        return fail(ERROR_UNKNOWN_PORT);

    const std::string key = printerKey(info->pPrinterName);
    LONG result = writeText(key, "Name", info->pPrinterName);
    if (result != ERROR_SUCCESS)
        return fail(static_cast<DWORD>(result));
    writeText(key, "Share Name", info->pShareName);
    writeText(key, "Port", info->pPortName);
    writeText(key, "Printer Driver", info->pDriverName);
    writeText(key, "Description", info->pComment);
    writeText(key, "Location", info->pLocation);
    writeText(key, "Separator File", info->pSepFile);
    writeText(key, "Print Processor",
              info->pPrintProcessor.empty() ? "winprint" : info->pPrintProcessor);
    writeText(key, "Datatype", info->pDatatype.empty() ? "RAW" : info->pDatatype);
    writeText(key, "Parameters", info->pParameters);
    writeNumber(key, "Attributes", info->Attributes);
    writeNumber(key, "Priority", info->Priority);
    writeNumber(key, "Default Priority", info->DefaultPriority);
    writeNumber(key, "StartTime", info->StartTime);
    writeNumber(key, "UntilTime", info->UntilTime);
    writeNumber(key, "Status", 0);
    if (!info->pDevMode.empty())
        writeBytes(key, "Default DevMode", info->pDevMode.data(), info->pDevMode.size());
    // Windows gives every printer this subkey, which is why a plain delete of the printer's
    // key fails on the NT family.
    HKEY driverData = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, key + "\\PrinterDriverData", REG_OPTION_NON_VOLATILE,
                       KEY_ALL_ACCESS, &driverData) == ERROR_SUCCESS)
        RegCloseKey(driverData);

    PrinterHandle handle;
    handle.printer = info->pPrinterName;
    handle.access = PRINTER_ALL_ACCESS;
    HANDLE opened = openHandle(std::move(handle));
    succeed(previous);
    return opened;
}

BOOL OpenPrinter(std::string_view name, HANDLE* phPrinter, const PRINTER_DEFAULTS* defaults) {
    const DWORD previous = GetLastError();
    if (phPrinter)
        *phPrinter = 0;
    if (!reachable(nullptr))
        return FALSE;
    if (!phPrinter)
        return fail(ERROR_INVALID_PARAMETER);
    auto printer = installedPrinter(name);
    if (!printer)
        return fail(ERROR_INVALID_PRINTER_NAME);
    DWORD access =
        defaults && defaults->DesiredAccess ? defaults->DesiredAccess : PRINTER_ACCESS_USE;
    if (administers(access) && !IsUserAnAdmin())
        return fail(ERROR_ACCESS_DENIED);
    PrinterHandle handle;
    handle.printer = *printer;
    handle.access = access;
    *phPrinter = openHandle(std::move(handle));
    return succeed(previous);
}

BOOL ClosePrinter(HANDLE hPrinter) {
    if (!closeHandle(hPrinter))
        return fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL DeletePrinter(HANDLE hPrinter) {
    const DWORD previous = GetLastError();
    auto state = handleState(hPrinter);
    if (!state)
        return fail(ERROR_INVALID_HANDLE);
    if (!reachable(nullptr))
        return FALSE;
    if (!administers(state->access) || !IsUserAnAdmin())
        return fail(ERROR_ACCESS_DENIED);
    auto printer = installedPrinter(state->printer);
    if (!printer)
        return fail(ERROR_INVALID_PRINTER_NAME);
    if (LONG result = SHDeleteKey(HKEY_LOCAL_MACHINE, printerKey(*printer)))
        return fail(static_cast<DWORD>(result));
    return succeed(previous);
}

BOOL EnumPrinters(DWORD Flags, const char* Name, DWORD Level,
                  std::vector<PRINTER_INFO_2>* printers) {
    const DWORD previous = GetLastError();
    if (!reachable(Name))
        return FALSE;
    if (Level != 1 && Level != 2 && Level != 4)
        return fail(ERROR_INVALID_LEVEL);
    if (!printers)
        return fail(ERROR_INVALID_PARAMETER);
    printers->clear();
    if (!(Flags & PRINTER_ENUM_LOCAL))
        return succeed(previous);
    for (const auto& name : registry::subKeys(HKEY_LOCAL_MACHINE, printersKey())) {
        PRINTER_INFO_2 info;
        info.pPrinterName = name;
        const std::string key = printerKey(name);
        if (Level == 4)
            info.Attributes = readNumber(key, "Attributes");
        if (Level == 2) {
            info.pShareName = readText(key, "Share Name");
            info.pPortName = readText(key, "Port");
            info.pDriverName = readText(key, "Printer Driver");
            info.pComment = readText(key, "Description");
            info.pLocation = readText(key, "Location");
            info.pSepFile = readText(key, "Separator File");
            info.pPrintProcessor = readText(key, "Print Processor");
            info.pDatatype = readText(key, "Datatype");
            info.pParameters = readText(key, "Parameters");
            info.Attributes = readNumber(key, "Attributes");
            info.Priority = readNumber(key, "Priority");
            info.DefaultPriority = readNumber(key, "Default Priority");
            info.StartTime = readNumber(key, "StartTime");
            info.UntilTime = readNumber(key, "UntilTime");
            info.Status = readNumber(key, "Status");
        }
        printers->push_back(std::move(info));
    }
    return succeed(previous);
}

} // namespace win
