#include "files/Files.h"
#include "machine/MachineSettings.h"
#include "registry/Registry.h"
#include "spooler/Spooler.h"
#include "spooler/SpoolerState.h"

#include <filesystem>

namespace win {
using namespace spooler_detail;

namespace {

std::optional<std::string> driverFolder(const std::string& environment) {
    std::string folder;
    if (!machine::isNtFamily())
        folder = GetSystemDirectory();
    else if (environment == kEnvironmentWindowsNt)
        folder = GetSystemDirectory() + "\\spool\\drivers\\w32x86";
    else
        folder = GetSystemDirectory() + "\\spool\\drivers\\win40";
    auto host = HostPath(folder);
    std::error_code ec;
    if (!host || (std::filesystem::create_directories(*host, ec), ec))
        return std::nullopt;
    return folder;
}

bool inFolder(const std::string& file, const std::string& folder) {
    std::string path =
        file.find_first_of("\\/:") == std::string::npos ? folder + "\\" + file : file;
    DWORD attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The fields both levels share, as the record holds them.
struct DriverFields {
    DWORD version;
    const std::string& name;
    const std::string& environment;
    const std::string& driverPath;
    const std::string& dataFile;
    const std::string& configFile;
    const std::string& helpFile;
    const std::string& dependentFiles;
    const std::string& monitorName;
    const std::string& defaultDataType;
};

// DRIVER_INFO_3 and DRIVER_INFO_6 name those fields alike.
template <class DriverInfo> DriverFields fieldsOf(const DriverInfo& info) {
    return {info.cVersion,     info.pName,           info.pEnvironment, info.pDriverPath,
            info.pDataFile,    info.pConfigFile,     info.pHelpFile,    info.pDependentFiles,
            info.pMonitorName, info.pDefaultDataType};
}

// Checks and the level-3 values; returns the driver's key, or nothing with the error set.
std::optional<std::string> addCommon(const DriverFields& f) {
    if (!mayChange())
        return std::nullopt;
    if (f.name.empty() || f.driverPath.empty() || f.name.find('\\') != std::string::npos) {
        fail(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto environment = servedEnvironment(f.environment.c_str());
    if (!environment) {
        fail(ERROR_INVALID_ENVIRONMENT);
        return std::nullopt;
    }
    auto folder = driverFolder(*environment);
    if (!folder) {
        fail(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    for (const std::string* file : {&f.driverPath, &f.dataFile, &f.configFile})
        if (!file->empty() && !inFolder(*file, *folder)) {
            fail(ERROR_MOD_NOT_FOUND);
            return std::nullopt;
        }
    std::string key = driverKey(*environment, f.version, f.name);
    SHDeleteKey(HKEY_LOCAL_MACHINE, key);
    LONG result = writeNumber(key, "Version", f.version);
    if (result == ERROR_SUCCESS) {
        writeText(key, "Driver", f.driverPath);
        writeText(key, "Data File", f.dataFile);
        writeText(key, "Configuration File", f.configFile);
        writeText(key, "Help File", f.helpFile);
        writeMultiText(key, "Dependent Files", f.dependentFiles);
        writeText(key, "Monitor", f.monitorName);
        result = writeText(key, "Datatype", f.defaultDataType);
    }
    if (result != ERROR_SUCCESS) {
        fail(static_cast<DWORD>(result));
        return std::nullopt;
    }
    return key;
}

} // namespace

BOOL AddPrinterDriver(const char* pName, DWORD Level, const DRIVER_INFO_3* info) {
    const DWORD previous = GetLastError();
    if (!reachable(pName))
        return FALSE;
    if (Level != 3)
        return fail(ERROR_INVALID_LEVEL);
    if (!info)
        return fail(ERROR_INVALID_PARAMETER);
    return addCommon(fieldsOf(*info)) ? succeed(previous) : FALSE;
}

BOOL AddPrinterDriver(const char* pName, DWORD Level, const DRIVER_INFO_6* info) {
    const DWORD previous = GetLastError();
    if (!reachable(pName))
        return FALSE;
    // The 9x family knows no level 6.
    if ((Level != 3 && Level != 6) || (Level == 6 && !machine::isNtFamily()))
        return fail(ERROR_INVALID_LEVEL);
    if (!info)
        return fail(ERROR_INVALID_PARAMETER);
    auto key = addCommon(fieldsOf(*info));
    if (!key)
        return FALSE;
    if (Level == 6) {
        writeMultiText(*key, "Previous Names", info->pszzPreviousNames);
        BYTE date[8];
        for (int i = 0; i < 4; ++i) {
            date[i] = static_cast<BYTE>(info->ftDriverDate.dwLowDateTime >> (8 * i));
            date[4 + i] = static_cast<BYTE>(info->ftDriverDate.dwHighDateTime >> (8 * i));
        }
        writeBytes(*key, "DriverDate", date, sizeof date);
        BYTE version[8];
        for (int i = 0; i < 8; ++i)
            version[i] = static_cast<BYTE>(info->dwlDriverVersion >> (8 * i));
        writeBytes(*key, "DriverVersion", version, sizeof version);
        writeText(*key, "Manufacturer", info->pszMfgName);
        writeText(*key, "OEM Url", info->pszOEMUrl);
        writeText(*key, "HardwareID", info->pszHardwareID);
        writeText(*key, "Provider", info->pszProvider);
    }
    return succeed(previous);
}

BOOL DeletePrinterDriver(const char* pName, const char* pEnvironment, std::string_view driver) {
    const DWORD previous = GetLastError();
    if (!reachable(pName) || !mayChange())
        return FALSE;
    auto environment = servedEnvironment(pEnvironment);
    if (!environment)
        return fail(ERROR_INVALID_ENVIRONMENT);
    auto keys =
        driver.empty() ? std::vector<std::string>{} : driverVersionKeys(*environment, driver);
    if (keys.empty())
        return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    if (!printersWhere("Printer Driver", driver).empty())
        return fail(ERROR_PRINTER_DRIVER_IN_USE);
    for (const auto& key : keys)
        if (LONG result = SHDeleteKey(HKEY_LOCAL_MACHINE, key))
            return fail(static_cast<DWORD>(result));
    return succeed(previous);
}

BOOL GetPrinterDriverDirectory(const char* pName, const char* pEnvironment, DWORD Level,
                               std::string* directory) {
    const DWORD previous = GetLastError();
    if (!reachable(pName))
        return FALSE;
    if (Level != 1)
        return fail(ERROR_INVALID_LEVEL);
    if (!directory)
        return fail(ERROR_INVALID_PARAMETER);
    auto environment = servedEnvironment(pEnvironment);
    if (!environment)
        return fail(ERROR_INVALID_ENVIRONMENT);
    auto folder = driverFolder(*environment);
    if (!folder)
        return fail(ERROR_PATH_NOT_FOUND);
    *directory = *folder;
    return succeed(previous);
}

} // namespace win
