// A port monitor's program for the spooler tests: appends each job to the machine's file
// "monitor-jobs.log" as one line "<printer>|<port>|<document>|<job>|<data>". Data beginning
// "sleep:<ms> " makes it take that long first; data beginning "fail" makes it exit with 3;
// data beginning "hang" makes it leave its process id in the machine's file "monitor-hanging"
// and wait a minute; data beginning "wait" makes it wait, a minute at most, until the
// machine's file "monitor-go" exists.

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    std::string data((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    if (data.rfind("sleep:", 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(data.c_str() + 6)));
    const char* machine = std::getenv("ZQ_MACHINE");
    if (!machine)
        return 2;
    if (data.rfind("wait", 0) == 0) {
        const std::string go = std::string(machine) + "/monitor-go";
        for (int tick = 0; tick < 6000 && access(go.c_str(), F_OK) != 0; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (data.rfind("hang", 0) == 0) {
        const std::string mark = std::string(machine) + "/monitor-hanging";
        const std::string pid = std::to_string(getpid());
        int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        [[maybe_unused]] auto written = write(fd, pid.data(), pid.size());
        close(fd);
        std::this_thread::sleep_for(std::chrono::minutes(1));
    }
    std::string line = options["--printer"] + "|" + options["--port"] + "|" +
                       options["--document"] + "|" + options["--job"] + "|" + data + "\n";
    std::string path = std::string(machine) + "/monitor-jobs.log";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return 2;
    [[maybe_unused]] auto written = write(fd, line.data(), line.size());
    close(fd);
    return data.rfind("fail", 0) == 0 ? 3 : 0;
}
