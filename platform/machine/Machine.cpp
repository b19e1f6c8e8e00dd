#include "machine/Machine.h"

#include <cstdlib>
#include <stdexcept>

namespace win::machine {
namespace fs = std::filesystem;

static fs::path defaultRoot() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return fs::path(data) / "zintor" / "machine";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "zintor" / "machine";
    throw std::runtime_error("no machine folder: set ZQ_MACHINE or HOME");
}

fs::path root() {
    const char* chosen = std::getenv(kMachineEnvVar);
    fs::path dir = (chosen && *chosen) ? fs::path(chosen) : defaultRoot();
    fs::create_directories(dir);
    return dir;
}

fs::path driveC() {
    fs::path dir = root() / "drive_c";
    fs::create_directories(dir);
    return dir;
}

fs::path stateFile(std::string_view name) {
    return root() / fs::path(name);
}

} // namespace win::machine

#include "machine/WinTypes.h"

namespace win {
namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}
DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD error) {
    lastError = error;
}
} // namespace win

#include "machine/Components.h"

#include <fstream>
#include <string>

namespace win::machine {
bool componentAvailable(std::string_view name) {
    std::ifstream in(stateFile("missing-components"));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == name)
            return false;
    }
    return true;
}
} // namespace win::machine
