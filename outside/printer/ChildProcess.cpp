#include "printer/ChildProcess.h"

#include "system/HostProcess.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zq::printer {

std::optional<std::filesystem::path> findProgram(const std::string& name) {
    return win::host::findProgram(name, {});
}

ChildResult runAndWait(const std::vector<std::string>& argv, const ChildOptions& options,
                       std::chrono::milliseconds limit) {
    ChildResult result;
    if (argv.empty() || argv[0].empty())
        return result;
    win::host::SpawnRequest request;
    request.argv = argv;
    request.outputFile = options.output;
    // In the port monitor's own process group: a job the spooler stops takes its converter
    // and post-processing programs with it.
    request.newProcessGroup = false;
    int input = -1;
    if (!options.input.empty()) {
        input = open(options.input.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0)
            return result;
        request.stdinFd = input;
    }
    pid_t pid = win::host::spawn(request);
    if (input >= 0)
        close(input);
    if (pid < 0)
        return result;
    result.started = true;
    auto code = win::host::waitChild(pid, static_cast<int>(limit.count()));
    if (!code) {
        if (options.killOnTimeout) {
            kill(pid, SIGKILL);
            win::host::waitChild(pid, -1);
        } else {
            win::host::reapInBackground(pid);
        }
        return result;
    }
    result.finished = true;
    result.exitCode = *code;
    return result;
}

bool startDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return false;
    win::host::SpawnRequest request;
    request.argv = argv;
    request.detached = true;
    return win::host::spawn(request) > 0;
}

} // namespace zq::printer
