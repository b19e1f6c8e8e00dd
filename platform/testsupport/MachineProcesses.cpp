#include "testsupport/MachineProcesses.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zq::test {

namespace {

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::vector<pid_t> machineProcesses(const std::filesystem::path& machine,
                                    const std::string& named) {
    // One variable of the NUL-separated environment, whole.
    const std::string needle = std::string(1, '\0') + "ZQ_MACHINE=" + machine.string() + '\0';
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (pid == getpid()) {
            continue;
        }
        if (!named.empty() && readAll(entry.path() / "cmdline").find(named) == std::string::npos) {
            continue;
        }
        if ((std::string(1, '\0') + readAll(entry.path() / "environ")).find(needle) !=
            std::string::npos) {
            found.push_back(pid);
        }
    }
    return found;
}

} // namespace zq::test
