#include "machine/MachineSettings.h"

#include "machine/FileUpdateLock.h"
#include "machine/Machine.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace win::machine {
namespace {

constexpr std::array<const char*, 6> kVersionNames = {"95", "98", "ME", "NT4", "2000", "XP"};

std::map<std::string, std::string> readAll() {
    std::map<std::string, std::string> values;
    std::ifstream in(stateFile("machine.ini"));
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

// Written beside and renamed over, so a reader never sees half a file. The caller holds the
// file's update lock, which also keeps the temporary name to one writer.
bool writeAll(const std::filesystem::path& target,
              const std::map<std::string, std::string>& values) {
    auto temp = target;
    temp += ".tmp" + std::to_string(getpid());
    bool written = false;
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& [key, value] : values)
            out << key << '=' << value << '\n';
        out.close();
        written = !out.fail();
    }
    if (written && std::rename(temp.c_str(), target.c_str()) == 0)
        return true;
    std::remove(temp.c_str());
    return false;
}

} // namespace

std::string setting(const std::string& key) {
    auto values = readAll();
    auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool setSetting(const std::string& key, const std::string& value) {
    const auto file = stateFile("machine.ini");
    FileUpdateLock lock(file);
    if (!lock.held())
        return false;
    auto values = readAll();
    values[key] = value;
    return writeAll(file, values);
}

WindowsVersion windowsVersion() {
    const std::string name = setting("windows");
    for (std::size_t i = 0; i < kVersionNames.size(); ++i)
        if (name == kVersionNames[i])
            return static_cast<WindowsVersion>(i);
    return WindowsVersion::XP;
}

void setWindowsVersion(WindowsVersion version) {
    setSetting("windows", kVersionNames[static_cast<std::size_t>(version)]);
}

bool isNtFamily() {
    auto v = windowsVersion();
    return v == WindowsVersion::NT4 || v == WindowsVersion::Win2000 || v == WindowsVersion::XP;
}

bool isAdministrator() {
    return setting("administrator") != "0";
}

void setAdministrator(bool administrator) {
    setSetting("administrator", administrator ? "1" : "0");
}

} // namespace win::machine
