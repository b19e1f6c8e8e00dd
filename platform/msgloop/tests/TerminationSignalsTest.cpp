#include "msgloop/TerminationSignals.h"

#include "msgloop/MessageLoop.h"
#include "testsupport/MessagePump.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <vector>

using zq::test::pumpUntil;

namespace {

TEST(TerminationSignals, ReachEveryLiveWatchInOrderInsideANestedWait) {
    win::EnsureMessageLoop();
    ASSERT_TRUE(win::CatchTerminationSignals());
    std::vector<std::string> seen;
    QEventLoop nested;
    win::TerminationWatch first([&](int signal) {
        seen.push_back("first " + std::to_string(signal));
        nested.quit();
    });
    auto gone = std::make_unique<win::TerminationWatch>([&](int) { seen.push_back("gone"); });
    std::unique_ptr<win::TerminationWatch> last;
    // A handler may end a later watch: that one is not called any more.
    win::TerminationWatch ender([&](int) { last.reset(); });
    last = std::make_unique<win::TerminationWatch>([&](int) { seen.push_back("last"); });
    gone.reset();

    // As a call that waits for its reply: the signal arrives while a nested loop runs.
    QTimer::singleShot(0, [&] {
        std::raise(SIGTERM);
        nested.exec();
        seen.push_back("nested loop ended");
    });
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen,
              (std::vector<std::string>{"first " + std::to_string(SIGTERM), "nested loop ended"}));
    EXPECT_TRUE(win::TerminationRequested());
}

TEST(TerminationSignals, AreTheSignalsTheProgramNames) {
    win::EnsureMessageLoop();
    ASSERT_TRUE(win::CatchTerminationSignals({SIGTERM, SIGHUP}));
    std::vector<int> seen;
    win::TerminationWatch watch([&](int signal) { seen.push_back(signal); });
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<int>{SIGHUP, SIGTERM}));
}

// A thread of the program's own sees the signal whatever the loop's thread is doing, and sees
// it still once the loop has taken it: nobody reads it away.
TEST(TerminationSignals, TurnTheDescriptorReadableForAThreadOfTheProgram) {
    win::EnsureMessageLoop();
    ASSERT_TRUE(win::CatchTerminationSignals({SIGTERM}));
    const int arrived = win::TerminationDescriptor();
    ASSERT_GE(arrived, 0);
    auto seenByAThread = [arrived] {
        bool seen = false;
        std::thread([&] {
            pollfd fd{arrived, POLLIN, 0};
            seen = poll(&fd, 1, 30000) == 1 && (fd.revents & POLLIN);
        }).join();
        return seen;
    };
    bool delivered = false;
    win::TerminationWatch watch([&](int) { delivered = true; });
    std::raise(SIGTERM);
    EXPECT_TRUE(seenByAThread()) << "while the loop's thread pumps nothing";
    ASSERT_TRUE(pumpUntil([&] { return delivered; }));
    EXPECT_TRUE(seenByAThread()) << "once the loop has taken the signal";
}

} // namespace
