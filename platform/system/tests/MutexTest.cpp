#include "system/Mutex.h"

#include "testsupport/TestMachine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace win;

namespace {

// A child process that takes the mutex, tells the parent through a pipe and then waits to
// be killed.
pid_t holdInChild(const char* name) {
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        HANDLE m = CreateMutexA(nullptr, TRUE, name);
        const char byte = m ? 1 : 0;
        (void)!write(ready[1], &byte, 1);
        pause();
        _exit(0);
    }
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

TEST(ANamedMutex, IsHeldByOneHandleAtATimeAcrossProcesses) {
    zq::test::TestMachine machine;
    const pid_t child = holdInChild("Test.Lock");
    ASSERT_GT(child, 0);
    HANDLE mine = CreateMutexA(nullptr, FALSE, "Test.Lock");
    ASSERT_NE(mine, 0u);
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(mine, 30), WAIT_TIMEOUT);

    // Killed while holding it: free, and the next holder learns that it was abandoned.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(WaitForSingleObject(mine, 2000), WAIT_ABANDONED);
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_FAILED) << "held by this handle already";

    HANDLE other = CreateMutexA(nullptr, FALSE, "Test.Lock");
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_TIMEOUT) << "a second handle is another owner";
    EXPECT_TRUE(ReleaseMutex(mine));
    EXPECT_FALSE(ReleaseMutex(mine));
    EXPECT_EQ(WaitForSingleObject(other, 0), WAIT_OBJECT_0) << "released cleanly, not abandoned";
    EXPECT_TRUE(CloseHandle(other));
    EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0) << "closing a holder releases it";
    EXPECT_TRUE(CloseHandle(mine));
    EXPECT_FALSE(CloseHandle(mine));
}

TEST(ANamedMutex, OfAnotherNameIsAnotherMutex) {
    zq::test::TestMachine machine;
    HANDLE a = CreateMutexA(nullptr, TRUE, "Test.A");
    HANDLE b = CreateMutexA(nullptr, FALSE, "Test.B");
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, ""), 0u);
}

} // namespace
