#include "system/HostProcess.h"

#include <csignal>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A child started with a parent-death signal does not outlive the thread that started it;
// one started without keeps running.
TEST(HostSpawn, EndsAChildWithItsParentThreadOnlyWhenAsked) {
    auto startSleeper = [](int signal) {
        pid_t pid = -1;
        std::thread([&] {
            win::host::SpawnRequest request;
            request.argv = {"/bin/sleep", "30"};
            request.parentDeathSignal = signal;
            pid = win::host::spawn(request);
        }).join();
        return pid;
    };
    const pid_t bound = startSleeper(SIGKILL);
    const pid_t free = startSleeper(0);
    ASSERT_GT(bound, 0);
    ASSERT_GT(free, 0);
    EXPECT_EQ(win::host::waitChild(bound, 5000), 128 + SIGKILL);
    EXPECT_EQ(win::host::waitChild(free, 200), std::nullopt);
    kill(free, SIGKILL);
    win::host::waitChild(free, -1);
}

} // namespace
