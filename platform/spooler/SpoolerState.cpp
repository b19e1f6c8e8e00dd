#include "spooler/SpoolerState.h"

#include "machine/MachineSettings.h"
#include "registry/Registry.h"
#include "spooler/SpoolFolder.h"
#include "system/ServiceProcess.h"
#include "system/Version.h"

#include <array>

namespace win::spooler_detail {
namespace {

constexpr const char* kPrintKey = "SYSTEM\\CurrentControlSet\\Control\\Print";

LONG writeRaw(const std::string& key, std::string_view name, DWORD type, const void* data,
              std::size_t size) {
    HKEY handle = 0;
    LONG result =
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, &handle);
    if (result != ERROR_SUCCESS)
        return result;
    result =
        RegSetValueEx(handle, name, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    RegCloseKey(handle);
    return result;
}

} // namespace

std::string monitorsKey() {
    return std::string(kPrintKey) + "\\Monitors";
}
std::string monitorKey(std::string_view monitor) {
    return monitorsKey() + "\\" + std::string(monitor);
}
std::string portKey(std::string_view monitor, std::string_view port) {
    return monitorKey(monitor) + "\\Ports\\" + std::string(port);
}
std::string printersKey() {
    return std::string(kPrintKey) + "\\Printers";
}
std::string printerKey(std::string_view printer) {
    return printersKey() + "\\" + std::string(printer);
}
std::string driversKey(std::string_view environment) {
    return std::string(kPrintKey) + "\\Environments\\" + std::string(environment) + "\\Drivers";
}
std::string driverKey(std::string_view environment, DWORD version, std::string_view driver) {
    if (!machine::isNtFamily())
        return driversKey(environment) + "\\" + std::string(driver);
    return driversKey(environment) + "\\Version-" + std::to_string(version) + "\\" +
           std::string(driver);
}

std::string localEnvironment() {
    return machine::isNtFamily() ? "Windows NT x86" : "Windows 4.0";
}

std::optional<std::string> servedEnvironment(const char* environment) {
    if (!environment || !*environment)
        return localEnvironment();
    if (equalsIgnoringCase(environment, "Windows NT x86") && machine::isNtFamily())
        return std::string("Windows NT x86");
    if (equalsIgnoringCase(environment, "Windows 4.0"))
        return std::string("Windows 4.0");
    return std::nullopt;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL succeed(DWORD previousError) {
    SetLastError(previousError);
    return TRUE;
}

bool reachable(const char* server) {
    // A spooler that is still starting does not answer yet, as on Windows.
    if ((server && *server) || host::serviceState(kServiceName) != host::ServiceState::Running)
        return fail(RPC_S_SERVER_UNAVAILABLE);
    return true;
}

bool mayChange() {
    if (!IsUserAnAdmin())
        return fail(ERROR_ACCESS_DENIED);
    return true;
}

std::optional<std::string> monitorOfPort(std::string_view port) {
    if (port.empty() || port.find('\\') != std::string_view::npos)
        return std::nullopt;
    for (const auto& monitor : registry::subKeys(HKEY_LOCAL_MACHINE, monitorsKey()))
        if (registry::keyExists(HKEY_LOCAL_MACHINE, portKey(monitor, port)))
            return monitor;
    return std::nullopt;
}

bool isBuiltInPort(std::string_view port) {
    static constexpr std::array<const char*, 8> kPorts = {
        "LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "FILE:"};
    for (const char* known : kPorts)
        if (equalsIgnoringCase(port, known))
            return true;
    return false;
}

std::vector<std::string> printersWhere(std::string_view valueName, std::string_view value) {
    std::vector<std::string> found;
    for (const auto& printer : registry::subKeys(HKEY_LOCAL_MACHINE, printersKey()))
        if (equalsIgnoringCase(readText(printerKey(printer), valueName), value))
            found.push_back(printer);
    return found;
}

std::vector<std::string> driverVersionKeys(std::string_view environment, std::string_view driver) {
    std::vector<std::string> keys;
    if (!machine::isNtFamily()) {
        std::string key = driversKey(environment) + "\\" + std::string(driver);
        if (registry::keyExists(HKEY_LOCAL_MACHINE, key))
            keys.push_back(key);
        return keys;
    }
    for (const auto& version : registry::subKeys(HKEY_LOCAL_MACHINE, driversKey(environment))) {
        std::string key = driversKey(environment) + "\\" + version + "\\" + std::string(driver);
        if (registry::keyExists(HKEY_LOCAL_MACHINE, key))
            keys.push_back(key);
    }
    return keys;
}

LONG writeText(const std::string& key, std::string_view name, std::string_view text) {
    std::string stored(text);
    stored.push_back('\0');
    return writeRaw(key, name, REG_SZ, stored.data(), stored.size());
}

LONG writeMultiText(const std::string& key, std::string_view name, std::string_view block) {
    std::string stored(block);
    // A block is ended by two zero bytes, also when the caller's is empty.
    while (stored.size() < 2 || stored[stored.size() - 1] != '\0' ||
           stored[stored.size() - 2] != '\0')
        stored.push_back('\0');
    return writeRaw(key, name, REG_MULTI_SZ, stored.data(), stored.size());
}

LONG writeNumber(const std::string& key, std::string_view name, DWORD value) {
    BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                     static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    return writeRaw(key, name, REG_DWORD, bytes, sizeof bytes);
}

LONG writeBytes(const std::string& key, std::string_view name, const void* data, std::size_t size) {
    return writeRaw(key, name, REG_BINARY, data, size);
}

std::string readText(const std::string& key, std::string_view name) {
    std::string text;
    registry::readString(HKEY_LOCAL_MACHINE, key, name, &text);
    return text;
}

void tellSpooler(const std::string& request) {
    // Written before the process is woken: one that is just ending looks again after it let
    // go of its lock, so the request is never left unseen.
    auto file = postRequest(request);
    wakeSpooler();
    waitRequestDone(file, 5000);
}

void wakeSpooler() {
    host::ensureServiceProcess(kServiceName);
}

} // namespace win::spooler_detail
