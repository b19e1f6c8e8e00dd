// The wait for the end of a print job: what ends it, what it writes, and its bound.

#include "routes/EndOfJobWait.h"

#include "core/ServerKeys.h"
#include "files/Files.h"
#include "machine/Machine.h"
#include "msgloop/MessageLoop.h"
#include "routes/testing/FakeEndProcess.h"
#include "routes/testing/TestRouteHost.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zq::fake::FakeEndProcess;

struct AnEndOfJobWait : ::testing::Test {
    zq::fake::TestRouteHost host;
    zintor::PendingError pending;

    void SetUp() override {
        host.registry->WriteValue("EndConvert", "FALSE", "");
        // Every test here ends long before this unless the wait is broken.
        setBound("5");
    }
    void setBound(const std::string& seconds) {
        host.registry->SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), zintor::kServerKey,
                                1, "EndConvertTimeout", seconds);
    }
    // Runs a timer callback while the wait pumps.
    win::UINT_PTR after(std::chrono::milliseconds delay, std::function<void()> action) {
        return win::SetTimer(static_cast<win::UINT>(delay.count()), [action](win::UINT_PTR id) {
            win::KillTimer(id);
            action();
        });
    }
};

TEST_F(AnEndOfJobWait, EndsWhenTheEndProcessReportsAndServesTimersMeanwhile) {
    FakeEndProcess endProcess(FakeEndProcess::Cue::AfterDelay, 50ms);
    endProcess.JobPrinted();
    const auto start = std::chrono::steady_clock::now();
    zintor::WaitEndConvert(host, pending);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_EQ(endProcess.Reported(), 1);
    EXPECT_FALSE(pending.IsPending());
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, GoesOnForALowerCaseTrueUntilItsBound) {
    setBound("0.3");
    FakeEndProcess endProcess(FakeEndProcess::Cue::AtPrintOut, 0ms, "true");
    endProcess.JobPrinted();
    const auto start = std::chrono::steady_clock::now();
    zintor::WaitEndConvert(host, pending);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    ASSERT_TRUE(pending.IsPending());
    EXPECT_EQ(pending.Number(), zintor::kEndConvertTimeoutNumber);
    EXPECT_EQ(pending.Description(), "The print job did not finish in time");
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, EndsWhenTheSettingsFileGoes) {
    after(30ms, [] { win::DeleteFile(zq::fake::kSettingsPath); });
    zintor::WaitEndConvert(host, pending);
    EXPECT_FALSE(pending.IsPending());
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, EndsAtOnceOnAFailureAlreadyPending) {
    pending.Record(5174, "Document not found");
    zintor::WaitEndConvert(host, pending);
    EXPECT_EQ(pending.Number(), 5174);
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, EndsAtOnceWhenTheJobLeftThePrinterUnreported) {
    setBound("600");
    struct Case {
        const char* endConvert; // as the job left it
        bool failed;
    };
    for (const Case& c : {Case{"FALSE", true}, Case{"TRUE", false}}) {
        host.registry->WriteValue("EndConvert", "FALSE", "");
        zintor::PendingError result;
        // The job is printing at first, then leaves the printer.
        after(100ms, [&] {
            host.registry->WriteValue("EndConvert", c.endConvert, "");
            host.printerHoldsJobs = false;
        });
        host.printerHoldsJobs = true;
        zintor::WaitEndConvert(host, result);
        EXPECT_EQ(result.IsPending(), c.failed) << c.endConvert;
        if (c.failed) {
            EXPECT_EQ(result.Number(), zintor::kEndConvertMissingNumber);
            EXPECT_EQ(result.Description(), zintor::kEndConvertMissingText);
        }
        EXPECT_EQ(host.jobDeletions, 0);
        EXPECT_EQ(host.Value("EndConvert"), "TRUE");
    }
}

TEST_F(AnEndOfJobWait, FailsWithoutItsFinalWriteWhenTheIniComponentIsMissing) {
    std::ofstream(win::machine::stateFile("missing-components")) << "zqIniFile\n";
    EXPECT_THROW(zintor::WaitEndConvert(host, pending), win::ComError);
    EXPECT_EQ(host.Value("EndConvert"), "FALSE");
}

TEST_F(AnEndOfJobWait, TakesItsBoundInSecondsFromTheRegistry) {
    struct Case {
        const char* text;
        std::chrono::milliseconds bound;
    };
    for (const Case& c : {Case{"", 600s}, Case{"30", 30s}, Case{"0.5", 500ms}, Case{"0", 600s},
                          Case{"-4", 600s}, Case{"ten", 600s}, Case{"10 s", 600s}}) {
        setBound(c.text);
        EXPECT_EQ(zintor::EndConvertTimeout(*host.registry), c.bound) << '"' << c.text << '"';
    }
}

} // namespace
