#include "msgloop/TerminationSignals.h"

#include "msgloop/MessageLoop.h"
#include "testsupport/MessagePump.h"

#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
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

} // namespace
