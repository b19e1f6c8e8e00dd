#include "system/MachineLog.h"

#include "machine/Machine.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace win::host {

void appendMachineLine(std::string_view fileName, std::string_view line) {
    auto path = machine::stateFile(fileName);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string whole(line);
    whole += '\n';
    [[maybe_unused]] auto written = write(fd, whole.data(), whole.size());
    close(fd);
}

std::vector<std::string> machineLines(std::string_view fileName) {
    std::vector<std::string> lines;
    std::ifstream in(machine::stateFile(fileName));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

} // namespace win::host
