#include "files/Files.h"
#include "testsupport/TestMachine.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace win;

namespace {

constexpr const char* kDoc = "C:\\docs\\report.doc";

class AHeldFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(machine.driveC() / "docs");
        std::ofstream(machine.driveC() / "docs" / "report.doc") << "content";
    }
    zq::test::TestMachine machine;
};

// A process that runs `setUp`, tells whether it succeeded and then waits to be killed (when
// the object goes), keeping what it set up.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<bool()>& setUp) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            char byte = setUp() ? 'y' : 'n';
            (void)!write(pipeFds[1], &byte, 1);
            for (;;)
                pause();
        }
        close(pipeFds[1]);
        pollfd wait{pipeFds[0], POLLIN, 0};
        char byte = 0;
        ready_ = poll(&wait, 1, 10000) == 1 && read(pipeFds[0], &byte, 1) == 1 && byte == 'y';
        close(pipeFds[0]);
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

void expectRefusedWhileHeld() {
    EXPECT_TRUE(IsFileHeld(kDoc));
    EXPECT_EQ(OpenForWriting(kDoc), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(DeleteFile(kDoc));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFile(kDoc, "C:\\docs\\other.doc"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFile("C:\\docs\\copy.doc", kDoc, FALSE));
    // Reading and copying from it stay allowed.
    std::FILE* in = OpenForReading(kDoc);
    EXPECT_NE(in, nullptr);
    if (in)
        std::fclose(in);
    EXPECT_TRUE(CopyFile(kDoc, "C:\\docs\\copy.doc", FALSE));
}

TEST_F(AHeldFile, RefusesWritingAndDeletingInThisProcess) {
    {
        FileHold hold(kDoc);
        ASSERT_TRUE(hold.held());
        FileHold second(kDoc);
        EXPECT_TRUE(second.held());
        expectRefusedWhileHeld();
    }
    EXPECT_FALSE(IsFileHeld(kDoc));
    EXPECT_TRUE(DeleteFile(kDoc));
}

TEST_F(AHeldFile, RefusesWritingAndDeletingWhileAnotherProcessHoldsIt) {
    {
        std::unique_ptr<FileHold> hold;
        ChildProcess other([&] {
            hold = std::make_unique<FileHold>(kDoc);
            return hold->held();
        });
        ASSERT_TRUE(other.ready());
        expectRefusedWhileHeld();
    }
    EXPECT_FALSE(IsFileHeld(kDoc));
    std::FILE* out = OpenForWriting(kDoc);
    EXPECT_NE(out, nullptr);
    if (out)
        std::fclose(out);
}

TEST_F(AHeldFile, IsOneAnotherProgramHasLockedForWriting) {
    ChildProcess other([&] {
        int fd = open((machine.driveC() / "docs" / "report.doc").c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        return fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0;
    });
    ASSERT_TRUE(other.ready());
    EXPECT_TRUE(IsFileHeld(kDoc));
    FileHold hold(kDoc);
    EXPECT_FALSE(hold.held()) << "a hold does not wait for another program's lock";
}

TEST(AFileHold, OfAMissingFileHoldsNothing) {
    zq::test::TestMachine machine;
    FileHold hold("C:\\nothing.doc");
    EXPECT_FALSE(hold.held());
    EXPECT_FALSE(IsFileHeld("C:\\nothing.doc"));
}

} // namespace
