/*
 * Finds a simulated machine's processes by scanning /proc for numeric entries whose environment
 * sets ZQ_MACHINE exactly to the machine's folder. The second form narrows that list by command
 * line.
 */
#include "testsupport/MachineProcesses.h"

#include "testsupport/ReadAll.h"

#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace zq::test {

namespace fs = std::filesystem;

std::vector<pid_t> MachineProcesses(const fs::path& machine) {
    const std::string needle = std::string("ZQ_MACHINE=") + machine.string();
    std::vector<pid_t> found;
    std::error_code error;
    // With an error code, a /proc that cannot be opened yields no entries and an empty result.
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid()) {
            continue;
        }
        // An environ that cannot be read, such as that of a process that has ended since the scan,
        // reads nothing and is skipped.
        std::ifstream in(entry.path() / "environ", std::ios::binary);
        std::string variable;
        while (std::getline(in, variable, '\0')) {
            if (variable == needle) {
                found.push_back(pid);
                break;
            }
        }
    }
    return found;
}

std::vector<pid_t> MachineProcesses(const fs::path& machine, const std::string& named) {
    std::vector<pid_t> found = MachineProcesses(machine);
    std::erase_if(found, [&](pid_t pid) {
        // cmdline holds the arguments separated by NUL bytes, so `named` matches inside any one of
        // them. A process that is gone by now reads empty and drops out.
        return readAll(fs::path("/proc") / std::to_string(pid) / "cmdline").find(named) ==
               std::string::npos;
    });
    return found;
}

} // namespace zq::test
