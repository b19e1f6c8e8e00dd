#include "printer/PortConfiguration.h"

#include "registry/Registry.h"

namespace zq::printer {

namespace {

std::optional<PortConfiguration> readFrom(const std::string& key) {
    using namespace win;
    if (!registry::keyExists(HKEY_LOCAL_MACHINE, key))
        return std::nullopt;
    PortConfiguration port;
    port.key = key;
    registry::readString(HKEY_LOCAL_MACHINE, key, "Command", &port.command);
    registry::readString(HKEY_LOCAL_MACHINE, key, "Arguments", &port.arguments);
    registry::readDword(HKEY_LOCAL_MACHINE, key, "Output", &port.output);
    return port;
}

std::string portKey(const std::string& monitor, const std::string& port) {
    return std::string(kMonitorsKey) + "\\" + monitor + "\\Ports\\" + port;
}

} // namespace

std::optional<PortConfiguration> readPortConfiguration(const std::string& port) {
    if (port.empty() || port.find('\\') != std::string::npos)
        return std::nullopt;
    if (auto found = readFrom(portKey(kProductMonitor, port)))
        return found;
    for (const auto& monitor : win::registry::subKeys(win::HKEY_LOCAL_MACHINE, kMonitorsKey))
        if (auto found = readFrom(portKey(monitor, port)))
            return found;
    return std::nullopt;
}

} // namespace zq::printer
