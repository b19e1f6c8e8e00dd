// The main job (scripts/demo.sh) as scripts/run.sh runs it without a session bus: each run on
// a bus of its own (dbus-run-session), on a machine of the test's own. Its only document is
// one that is not there, so it is left out and no LibreOffice starts.

#include "machine/Machine.h"
#include "msgloop/MessageLoop.h"
#include "spooler/PrintQueue.h"
#include "testsupport/MachineProcesses.h"
#include "testsupport/MessagePump.h"
#include "testsupport/ReadAll.h"
#include "testsupport/TestMachine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kInstalling = "Installing the printer ZINTOR";

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

class TheMainJob : public ::testing::Test {
protected:
    void SetUp() override { win::EnsureMessageLoop(); }

    void TearDown() override {
        EXPECT_TRUE(win::spooler::EndSpoolerProcess(30s));
        EXPECT_TRUE(settled());
    }

    Outcome run() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Not the bus the tests run on, and no window.
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(name);
        environment.insert("XDG_DATA_HOME", QString::fromStdString(dataHome_.string()));
        QProcess job;
        job.setProcessEnvironment(environment);
        job.start("dbus-run-session", {"--config-file=" ZQ_DBUS_SESSION_CONFIG, "--", "bash",
                                       ZQ_MAIN_JOB, ZQ_PROGRAM_FOLDER, "C:\\missing.txt"});
        Outcome result;
        if (!job.waitForFinished(300'000)) {
            job.kill();
            job.waitForFinished();
        } else if (job.exitStatus() == QProcess::NormalExit) {
            result.code = job.exitCode();
        }
        result.out = job.readAllStandardOutput().toStdString();
        result.err = job.readAllStandardError().toStdString();
        return result;
    }

    // The processes of the last run have ended; the spooler's goes on, as a service does.
    bool settled() {
        return zq::test::pumpUntil([this] {
            auto pids = zq::test::MachineProcesses(machine_.path());
            std::ranges::sort(pids);
            auto spooler = zq::test::MachineProcesses(machine_.path(), "zq-spoolsv");
            std::ranges::sort(spooler);
            return std::ranges::includes(spooler, pids);
        });
    }

    // A line of the user's own in the printer's settings file, which an install writes anew;
    // the file's bytes with it.
    std::string addUsersLine() {
        std::ofstream(settingsFile_, std::ios::app) << "; the user's own line\n";
        return zq::test::readAll(settingsFile_);
    }

    zq::test::TestMachine machine_;
    const fs::path dataHome_ = machine_.path() / "xdg-data";
    const fs::path settingsFile_ = machine_.driveC() / "zintor" / "res" / "zintor.ini";
};

TEST_F(TheMainJob, InstallsThePrinterOnceAndThenOnlyConverts) {
    const Outcome first = run();
    EXPECT_THAT(first.out, HasSubstr(kInstalling));
    EXPECT_THAT(first.out, HasSubstr("(FullInstalled: yes)")) << first.err;
    EXPECT_EQ(first.code, 1) << "the missing document fails the job\n" << first.err;
    const std::string settings = addUsersLine();

    const Outcome again = run();
    EXPECT_THAT(again.out, Not(HasSubstr(kInstalling)));
    EXPECT_THAT(again.out, HasSubstr("(FullInstalled: yes)")) << again.err;
    EXPECT_EQ(zq::test::readAll(settingsFile_), settings);
}

// The server cannot be created on it: the job must not take that for a printer gone.
TEST_F(TheMainJob, StopsAtAnEmptyUserHiveNamingItAndInstallsNothing) {
    ASSERT_THAT(run().out, HasSubstr("(FullInstalled: yes)"));
    const std::string settings = addUsersLine();
    ASSERT_TRUE(settled());
    const fs::path hive = win::machine::stateFile("hkcu.sqlite");
    const std::string damaged = zq::test::DamageStateFile("hkcu.sqlite", 0);

    const Outcome stopped = run();
    EXPECT_EQ(stopped.code, 2) << stopped.out << stopped.err;
    EXPECT_THAT(stopped.err, HasSubstr(hive.string() + " is damaged"));
    EXPECT_THAT(stopped.err, HasSubstr("Cannot tell whether the printer ZINTOR is installed"));
    EXPECT_THAT(stopped.out, Not(HasSubstr(kInstalling)));
    EXPECT_THAT(stopped.out, Not(HasSubstr("Converting")));
    EXPECT_EQ(zq::test::readAll(settingsFile_), settings);
    EXPECT_TRUE(settled());
    EXPECT_EQ(zq::test::readAll(hive), damaged);
    for (const char* log : {"-wal", "-shm"})
        EXPECT_FALSE(fs::exists(hive.string() + log)) << log;
}

} // namespace
