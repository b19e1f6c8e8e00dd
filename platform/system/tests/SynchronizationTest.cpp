#include "system/Synchronization.h"

#include "system/Processes.h"
#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct ANamedMutex : ::testing::Test {
    zq::test::TestMachine machine;
};

// Runs `owner` in a child process that then ends without releasing anything.
void inAnotherProcess(const std::function<void()>& owner) {
    const pid_t child = fork();
    if (child == 0) {
        owner();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(ANamedMutex, BelongsToOneThreadAtATimeAndAgainToTheSameOne) {
    const win::HANDLE mine = win::CreateMutex(nullptr, win::TRUE, "Road.Test");
    ASSERT_NE(mine, 0u);
    EXPECT_EQ(win::WaitForSingleObject(mine, 0), win::WAIT_OBJECT_0);
    win::DWORD other = 0;
    std::thread([&] {
        const win::HANDLE theirs = win::CreateMutex(nullptr, win::FALSE, "road.test");
        EXPECT_EQ(win::GetLastError(), win::ERROR_ALREADY_EXISTS);
        other = win::WaitForSingleObject(theirs, 50);
        EXPECT_FALSE(win::ReleaseMutex(theirs));
        EXPECT_EQ(win::GetLastError(), win::ERROR_NOT_OWNER);
        win::CloseHandle(theirs);
    }).join();
    EXPECT_EQ(other, win::WAIT_TIMEOUT);
    // Owned twice: free only after the second release.
    EXPECT_TRUE(win::ReleaseMutex(mine));
    std::thread([&] {
        const win::HANDLE theirs = win::CreateMutex(nullptr, win::FALSE, "Road.Test");
        other = win::WaitForSingleObject(theirs, 0);
        win::CloseHandle(theirs);
    }).join();
    EXPECT_EQ(other, win::WAIT_TIMEOUT);
    EXPECT_TRUE(win::ReleaseMutex(mine));
    EXPECT_TRUE(win::CloseHandle(mine));
}

TEST_F(ANamedMutex, IsFreedByAProcessThatEndsOwningItAndToldAbandoned) {
    inAnotherProcess([] {
        const win::HANDLE held = win::CreateMutex(nullptr, win::FALSE, "Road.Test");
        if (win::WaitForSingleObject(held, 0) != win::WAIT_OBJECT_0) {
            _exit(1);
        }
    });
    const win::HANDLE mutex = win::CreateMutex(nullptr, win::FALSE, "Road.Test");
    EXPECT_EQ(win::WaitForSingleObject(mutex, 1000), win::WAIT_ABANDONED);
    EXPECT_TRUE(win::ReleaseMutex(mutex));
    // Released properly, it is no more abandoned.
    EXPECT_EQ(win::WaitForSingleObject(mutex, 0), win::WAIT_OBJECT_0);
    EXPECT_TRUE(win::ReleaseMutex(mutex));
    EXPECT_TRUE(win::CloseHandle(mutex));
}

TEST_F(ANamedMutex, WaitsForAnotherProcessToReleaseIt) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        const win::HANDLE held = win::CreateMutex(nullptr, win::TRUE, "Road.Test");
        [[maybe_unused]] auto w = write(ready[1], "x", 1);
        usleep(300'000);
        win::ReleaseMutex(held);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const win::HANDLE mutex = win::CreateMutex(nullptr, win::FALSE, "Road.Test");
    EXPECT_EQ(win::WaitForSingleObject(mutex, 0), win::WAIT_TIMEOUT);
    EXPECT_EQ(win::WaitForSingleObject(mutex, 5000), win::WAIT_OBJECT_0);
    win::ReleaseMutex(mutex);
    win::CloseHandle(mutex);
    int status = 0;
    waitpid(child, &status, 0);
    close(ready[0]);
    close(ready[1]);
}

} // namespace
