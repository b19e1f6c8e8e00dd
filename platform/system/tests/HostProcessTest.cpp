#include "system/HostProcess.h"

#include "system/ChildReport.h"
#include "testsupport/TestMachine.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

struct SetUpFailure {
    const char* name;
    bool detached;
    const char* program; // nullptr: a plain file, not to be run
    const char* workingDirectory;
    int error;
};

void PrintTo(const SetUpFailure& failure, std::ostream* os) {
    *os << failure.name;
}

class HostSpawnOfAChildThatCannotBeSetUp : public ::testing::TestWithParam<SetUpFailure> {
protected:
    zq::test::TestMachine machine_;
};

// The step of the child's set-up that failed is the start's failure: its errno, no child
// left behind, no descriptor of the attempt left open.
TEST_P(HostSpawnOfAChildThatCannotBeSetUp, FailsWithTheErrorOfTheStepAndLeavesNothingBehind) {
    const SetUpFailure failure = GetParam();
    const auto& folder = machine_.path();
    const auto notAProgram = folder / "not-a-program";
    std::ofstream(notAProgram) << "plain text\n";
    std::filesystem::permissions(notAProgram, std::filesystem::perms::owner_read);

    win::host::SpawnRequest request;
    request.argv = {failure.program ? failure.program : notAProgram.string()};
    request.workingDirectory = failure.workingDirectory;
    request.detached = failure.detached;
    request.outputFile = folder / "output.log";
    const std::size_t before = openDescriptors();
    errno = 0;
    EXPECT_EQ(win::host::spawn(request), -1);
    EXPECT_EQ(errno, failure.error);
    EXPECT_EQ(openDescriptors(), before);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

const SetUpFailure kSetUpFailures[] = {
    {"MissingFolder", false, "/bin/true", "/nonexistent/folder", ENOENT},
    {"MissingFolderDetached", true, "/bin/true", "/nonexistent/folder", ENOENT},
    {"MissingProgram", false, "/nonexistent/program", "", ENOENT},
    {"MissingProgramDetached", true, "/nonexistent/program", "", ENOENT},
    {"NotExecutable", false, nullptr, "", EACCES},
};

INSTANTIATE_TEST_SUITE_P(EachStep, HostSpawnOfAChildThatCannotBeSetUp,
                         ::testing::ValuesIn(kSetUpFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// What the parent makes of the child's report, the pipe closed after the words written.
TEST(AChildReport, CountsOnlyASetUpFollowedByAnExecAsAStart) {
    struct Case {
        const char* what;
        std::vector<int> words;
        std::size_t bytes; // of the words, written
        int expected;
    };
    const Case cases[] = {
        {"set up, then the exec", {0}, sizeof(int), 0},
        {"a step failed", {ENOENT}, sizeof(int), ENOENT},
        {"set up, then the exec failed", {0, EACCES}, 2 * sizeof(int), EACCES},
        {"nothing: ended before it could say", {}, 0, ECHILD},
        {"a word cut short", {0}, sizeof(int) - 1, ECHILD},
        {"set up, then a failure cut short", {0, EACCES}, sizeof(int) + 2, ECHILD},
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        ASSERT_EQ(write(fds[1], c.words.data(), c.bytes), static_cast<ssize_t>(c.bytes));
        close(fds[1]);
        EXPECT_EQ(win::host::readChildReport(fds[0]), c.expected) << c.what;
        close(fds[0]);
    }
}

} // namespace
