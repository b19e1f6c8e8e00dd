#include "PrivateBusMain.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace zq::test {

namespace {
constexpr const char* kMarker = "ZQ_PRIVATE_BUS_DIR";
}

void runOnPrivateBus(int argc, char** argv) {
    if (std::getenv(kMarker))
        return;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return;
    }
    char folder[] = "/tmp/zq-bus-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    // The bus watches the services folder only when it exists at its start.
    std::filesystem::create_directories(std::filesystem::path(folder) / "dbus-1" / "services");
    setenv("XDG_DATA_HOME", folder, 1);
    setenv(kMarker, folder, 1);
    std::string config = std::string("--config-file=") + ZQ_DBUS_SESSION_CONF;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>("dbus-run-session"), config.data(),
                               const_cast<char*>("--"), self.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("dbus-run-session", args.data());
    std::perror("dbus-run-session");
    std::exit(1);
}

void leavePrivateBus() {
    if (const char* folder = std::getenv(kMarker)) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace zq::test
