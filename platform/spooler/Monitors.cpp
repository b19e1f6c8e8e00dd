#include "files/Files.h"
#include "registry/Registry.h"
#include "spooler/Spooler.h"
#include "spooler/SpoolerState.h"

namespace win {
using namespace spooler_detail;

namespace {

bool installed(std::string_view monitor) {
    DWORD type = 0;
    HKEY key = 0;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, monitorKey(monitor), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return false;
    bool hasDriver = RegQueryValueEx(key, "Driver", &type, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return hasDriver;
}

std::string dllPath(const std::string& dll) {
    if (dll.find_first_of("\\/:") != std::string::npos)
        return dll;
    return GetSystemDirectory() + "\\" + dll;
}

} // namespace

std::string MultiSz(const std::vector<std::string>& names) {
    std::string block;
    for (const auto& name : names) {
        block += name;
        block.push_back('\0');
    }
    block.push_back('\0');
    return block;
}

BOOL AddMonitor(const char* pName, DWORD Level, const MONITOR_INFO_2* info) {
    const DWORD previous = GetLastError();
    if (!reachable(pName))
        return FALSE;
    if (Level != 2)
        return fail(ERROR_INVALID_LEVEL);
    if (!mayChange())
        return FALSE;
    if (!info || info->pName.empty() || info->pDLLName.empty() ||
        info->pName.find('\\') != std::string::npos)
        return fail(ERROR_INVALID_PARAMETER);
    auto environment = servedEnvironment(info->pEnvironment.c_str());
    if (!environment || *environment != localEnvironment())
        return fail(ERROR_INVALID_ENVIRONMENT);
    if (installed(info->pName))
        return fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    DWORD attributes = GetFileAttributes(dllPath(info->pDLLName));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return fail(ERROR_MOD_NOT_FOUND);
    if (LONG result = writeText(monitorKey(info->pName), "Driver", info->pDLLName))
        return fail(static_cast<DWORD>(result));
    tellSpooler("load\n" + info->pName);
    return succeed(previous);
}

BOOL DeleteMonitor(const char* pName, const char* pEnvironment, std::string_view monitor) {
    const DWORD previous = GetLastError();
    if (!reachable(pName) || !mayChange())
        return FALSE;
    if (!servedEnvironment(pEnvironment))
        return fail(ERROR_INVALID_ENVIRONMENT);
    if (monitor.empty() || !installed(monitor))
        return fail(ERROR_UNKNOWN_PRINT_MONITOR);
    for (const auto& port : registry::subKeys(HKEY_LOCAL_MACHINE, monitorKey(monitor) + "\\Ports"))
        if (!printersWhere("Port", port).empty())
            return fail(ERROR_PRINT_MONITOR_IN_USE);
    if (LONG result = SHDeleteKey(HKEY_LOCAL_MACHINE, monitorKey(monitor)))
        return fail(static_cast<DWORD>(result));
    tellSpooler("unload\n" + std::string(monitor));
    return succeed(previous);
}

} // namespace win
