// The wait for the end of a print job: what ends it, what it writes, and its bound.

#include "routes/EndOfJobWait.h"

#include "core/ServerKeys.h"
#include "files/Files.h"
#include "machine/Machine.h"
#include "msgloop/MessageLoop.h"
#include "routes/ServerLog.h"
#include "routes/testing/FakeEndProcess.h"
#include "routes/testing/TestRouteHost.h"
#include "system/MachineLog.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using zq::fake::FakeEndProcess;
using Jobs = std::vector<std::uint32_t>;

// Each test starts with EndConvert set to FALSE and a 5 second bound, so a broken wait fails
// rather than hanging for the 600 second default.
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
        // The timer is killed before the action so it runs once. It fires only while messages are
        // pumped, that is, inside the wait.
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
    // Well under the 5 s bound, so the wait ended on the report, not on its timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    EXPECT_EQ(endProcess.Reported(), 1);
    EXPECT_FALSE(pending.IsPending());
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, GoesOnForALowerCaseTrueUntilItsBound) {
    setBound("0.3");
    // The lower-case "true" does not end the wait, which runs until the 0.3 s bound and records
    // the timeout.
    FakeEndProcess endProcess(FakeEndProcess::Cue::AtPrintOut, 0ms, "true");
    endProcess.JobPrinted();
    const auto start = std::chrono::steady_clock::now();
    zintor::WaitEndConvert(host, pending);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    ASSERT_TRUE(pending.IsPending());
    EXPECT_EQ(pending.Number(), zintor::kEndConvertTimeoutNumber);
    EXPECT_EQ(pending.Description(), "The print job did not finish in time");
    // TRUE is written on the way out even after a timeout.
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, EndsWhenTheSettingsFileGoes) {
    // Removing the settings file ends the wait without a failure.
    after(30ms, [] { win::DeleteFile(zq::fake::kSettingsPath); });
    zintor::WaitEndConvert(host, pending);
    EXPECT_FALSE(pending.IsPending());
    EXPECT_EQ(host.Value("EndConvert"), "TRUE");
}

TEST_F(AnEndOfJobWait, EndsAtOnceOnAFailureAlreadyPending) {
    // An error recorded before the wait is kept unchanged, and the wait returns without waiting.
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
    bool printing = true;
    host.printerJobs = [&] { return printing ? Jobs{1} : Jobs{}; };
    // Under a 600 s bound, the job leaving the printer ends the wait at 100 ms. If EndConvert is
    // still FALSE, the wait fails as missing; with TRUE it succeeds. Neither case deletes jobs.
    for (const Case& c : {Case{"FALSE", true}, Case{"TRUE", false}}) {
        host.registry->WriteValue("EndConvert", "FALSE", "");
        zintor::PendingError result;
        // The job is printing at first, then leaves the printer.
        after(100ms, [&] {
            host.registry->WriteValue("EndConvert", c.endConvert, "");
            printing = false;
        });
        printing = true;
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

// Job 7 was left on the printer by a batch that died; its end, reported in the same value,
// comes before that of job 8, this document's.
TEST_F(AnEndOfJobWait, TakesNoEndWhileAJobThatWasOnThePrinterBeforeItsOwnIsThere) {
    setBound("600");
    struct Case {
        const char* what;
        Jobs beforeSent, sent;
    };
    // Each case gives the queue before ExpectJobEnd and after the job is sent. In every case, job
    // 7's TRUE at 50 ms must be passed over while job 8 is still queued.
    const Case cases[] = {
        {"printing as the job was sent", {7}, {7, 8}},
        {"gone by the time the job was sent", {7}, {8}},
        {"sent while the document was opened", {}, {7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Jobs queue = c.beforeSent;
        host.printerJobs = [&] { return queue; };
        zintor::ExpectJobEnd(host);
        queue = c.sent;
        bool ownEnded = false;
        // At 50 ms job 7 ends, leaving {8}; at 350 ms job 8 ends. ownEnded being true shows that
        // the wait outlasted the first TRUE.
        after(50ms, [&] {
            host.registry->WriteValue("EndConvert", "TRUE", "");
            queue = {8};
            // Only a wait that took job 7's end for its own has ended by now.
            after(300ms, [&] {
                ownEnded = true;
                host.registry->WriteValue("EndConvert", "TRUE", "");
                queue = {};
            });
        });
        zintor::WaitEndConvert(host, pending);
        EXPECT_TRUE(ownEnded);
        EXPECT_FALSE(pending.IsPending());
    }
}

// A job that ends as the printer's jobs are listed for the next job writes its "TRUE" before
// that job's "FALSE", so nothing takes it for that job's end.
TEST_F(AnEndOfJobWait, ExpectsAJobsEndOnlyAfterListingThePrinter) {
    Jobs queue = {7};
    host.registry->WriteValue("EndConvert", "FALSE", "");
    // The listing itself writes TRUE and empties the queue, playing a job that ends during it.
    // EndConvert reads FALSE afterwards only if ExpectJobEnd writes FALSE after listing.
    host.printerJobs = [&] {
        const Jobs listed = queue;
        host.registry->WriteValue("EndConvert", "TRUE", "");
        queue = {};
        return listed;
    };
    zintor::ExpectJobEnd(host);
    EXPECT_EQ(host.Value("EndConvert"), "FALSE");
    // The jobs listed are kept as those ahead of this document's job.
    EXPECT_EQ(host.JobsBeforeJob(), Jobs{7});
}

TEST_F(AnEndOfJobWait, StartsABatchOnlyOnceThePrinterHoldsNoJobOfABatchThatDied) {
    struct Case {
        const char* what;
        const char* bound;
        bool jobEnds;
        bool stopped; // a Cancel or SIGTERM while it waits
        std::size_t deletions;
        std::string logged;
    };
    // Each case gives the bound in seconds, whether job 5 ends at 200 ms, whether the stop flag
    // rises at 200 ms, the deletions expected and the tail of the single log line written.
    const Case cases[] = {
        {"the job ends", "600", true, false, 0, "; its first job was sent once they had ended"},
        {"the job outlasts the bound", "0.3", false, false, 1,
         "; they had not ended within EndConvertTimeout and were taken off the printer before "
         "its first job"},
        {"the batch is stopped", "600", false, true, 0,
         "; the batch was stopped while it waited for them and sent no job"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBound(c.bound);
        host.jobDeletions = 0;
        Jobs queue = {5};
        // A job taken off the printer leaves it.
        host.printerJobs = [&] { return host.jobDeletions > 0 ? Jobs{} : queue; };
        if (c.jobEnds)
            after(200ms, [&] { queue = {}; });
        bool stop = false;
        if (c.stopped)
            after(200ms, [&] { stop = true; });
        const auto logged = win::host::machineLines(zintor::kServerLogName).size();
        // Returns true unless stopped; a stop returns false without deleting any job.
        EXPECT_EQ(zintor::WaitForFreePrinter(host, [&] { return stop; }), !c.stopped);
        EXPECT_EQ(host.jobDeletions, c.deletions);
        const auto lines = win::host::machineLines(zintor::kServerLogName);
        ASSERT_EQ(lines.size(), logged + 1);
        EXPECT_NE(lines.back().find("the printer ZINTOR held 1 print job of no running batch when "
                                    "a batch started" +
                                    c.logged),
                  std::string::npos)
            << lines.back();
    }
    // A free printer, or one whose queue cannot be looked at, is no reason to wait.
    for (const std::optional<Jobs>& queue : {std::optional<Jobs>(Jobs{}), std::optional<Jobs>()}) {
        host.printerJobs = [&] { return queue; };
        const auto logged = win::host::machineLines(zintor::kServerLogName).size();
        EXPECT_TRUE(zintor::WaitForFreePrinter(host, [] { return false; }));
        EXPECT_EQ(win::host::machineLines(zintor::kServerLogName).size(), logged);
    }
}

TEST_F(AnEndOfJobWait, FailsWithoutItsFinalWriteWhenTheIniComponentIsMissing) {
    // Marks the zqIniFile component as missing on the test machine. The wait throws before its
    // final write, so EndConvert stays FALSE.
    std::ofstream(win::machine::stateFile("missing-components")) << "zqIniFile\n";
    EXPECT_THROW(zintor::WaitEndConvert(host, pending), win::ComError);
    EXPECT_EQ(host.Value("EndConvert"), "FALSE");
}

TEST_F(AnEndOfJobWait, TakesItsBoundInSecondsFromTheRegistry) {
    struct Case {
        const char* text;
        std::chrono::milliseconds bound;
    };
    // Only a positive number on its own is taken, fractions included ("0.5" gives 500 ms). Empty,
    // zero, negative, word or unit-suffixed text falls back to 600 s.
    for (const Case& c : {Case{"", 600s}, Case{"30", 30s}, Case{"0.5", 500ms}, Case{"0", 600s},
                          Case{"-4", 600s}, Case{"ten", 600s}, Case{"10 s", 600s}}) {
        setBound(c.text);
        EXPECT_EQ(zintor::EndConvertTimeout(*host.registry), c.bound) << '"' << c.text << '"';
    }
}

} // namespace
