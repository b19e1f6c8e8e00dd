// A program for the process tests: writes what it was started with (arguments, show state,
// process group, open descriptors, folder) to the file named by ZQ_ARGDUMP_OUT. With
// ZQ_ARGDUMP_WAIT_FOR it first waits, a minute at most, until the file it names exists, so
// that a test decides when it may end.

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* out = std::getenv("ZQ_ARGDUMP_OUT");
    if (const char* go = std::getenv("ZQ_ARGDUMP_WAIT_FOR"))
        for (int tick = 0; tick < 6000 && access(go, F_OK) != 0; ++tick)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Scanned before anything of ours is opened.
    std::string fds;
    for (int fd = 3; fd < 1024; ++fd)
        if (fcntl(fd, F_GETFD) != -1)
            fds += std::to_string(fd) + " ";
    if (out) {
        std::string temp = std::string(out) + ".tmp";
        {
            std::ofstream file(temp);
            for (int i = 1; i < argc; ++i)
                file << "arg=" << argv[i] << '\n';
            const char* show = std::getenv("ZQ_SHOWWINDOW");
            file << "show=" << (show ? show : "unset") << '\n';
            file << "own_group=" << (getpgrp() == getpid() ? 1 : 0) << '\n';
            file << "extra_fds=" << fds << '\n';
            file << "cwd=" << std::filesystem::current_path().string() << '\n';
        }
        std::filesystem::rename(temp, out);
    }
    const char* code = std::getenv("ZQ_ARGDUMP_EXIT");
    return code ? std::atoi(code) : 0;
}
