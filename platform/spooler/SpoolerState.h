#pragma once

// What the spooler's calls share: where Windows keeps each thing in the registry, which
// environment this machine is, and the checks every call makes first.

#include "machine/AsciiCase.h"
#include "machine/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::spooler_detail {

inline constexpr const char* kServiceName = "Spooler";

std::string monitorsKey();
std::string monitorKey(std::string_view monitor);
std::string portKey(std::string_view monitor, std::string_view port);
std::string printersKey();
std::string printerKey(std::string_view printer);
std::string driversKey(std::string_view environment);
// The key of one driver: with its version level on the NT family, without on 9x.
std::string driverKey(std::string_view environment, DWORD version, std::string_view driver);

std::string localEnvironment();
// The environment the caller named (empty: the local one), if this machine serves it.
std::optional<std::string> servedEnvironment(const char* environment);

// Sets the last error and returns FALSE, for the calls' failure paths.
BOOL fail(DWORD error);
// A call that succeeds leaves the last error as it found it, as Windows' calls do.
BOOL succeed(DWORD previousError);
// The first checks of every call: the server named, the service's state, and (for calls
// that change something) the rights. False with the last error set when one fails.
bool reachable(const char* server);
bool mayChange();

// The registered monitor that has the port under its key, if any.
std::optional<std::string> monitorOfPort(std::string_view port);
bool isBuiltInPort(std::string_view port);
// The printers (key names) using the port, or the driver.
std::vector<std::string> printersWhere(std::string_view valueName, std::string_view value);

// The installed versions of a driver of the environment (the key names below Drivers).
std::vector<std::string> driverVersionKeys(std::string_view environment, std::string_view driver);

// Writes to the registry under HKEY_LOCAL_MACHINE, creating the key.
LONG writeText(const std::string& key, std::string_view name, std::string_view text);
LONG writeMultiText(const std::string& key, std::string_view name, std::string_view block);
LONG writeNumber(const std::string& key, std::string_view name, DWORD value);
LONG writeBytes(const std::string& key, std::string_view name, const void* data, std::size_t size);
std::string readText(const std::string& key, std::string_view name);

// Asks the spooler's process to do something (load or unload a monitor, delete a job) and
// waits (bounded) until it did.
void tellSpooler(const std::string& request);
// Makes sure the spooler's process runs (the service is running).
void wakeSpooler();

} // namespace win::spooler_detail
