#include "msgloop/MessageLoop.h"

#include "testsupport/MessagePump.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;
using zq::test::pumpUntil;

namespace {

class AMessageLoop : public ::testing::Test {
protected:
    void SetUp() override { win::EnsureMessageLoop(); }
};

TEST_F(AMessageLoop, MakesOneApplicationObject) {
    QCoreApplication* first = QCoreApplication::instance();
    ASSERT_NE(first, nullptr);
    win::EnsureMessageLoop();
    EXPECT_EQ(QCoreApplication::instance(), first);
}

TEST_F(AMessageLoop, GivesDistinctNonZeroTimerIdsThatRepeatUntilKilled) {
    int fired = 0;
    win::UINT_PTR seen = 0;
    win::UINT_PTR a = win::SetTimer(1, [&](win::UINT_PTR id) {
        seen = id;
        ++fired;
    });
    win::UINT_PTR b = win::SetTimer(1000, [](win::UINT_PTR) {});
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    ASSERT_TRUE(pumpUntil([&] { return fired >= 3; }));
    EXPECT_EQ(seen, a);
    EXPECT_TRUE(win::KillTimer(a));
    int afterKill = fired;
    win::Sleep(20);
    win::PumpMessages();
    EXPECT_EQ(fired, afterKill);
    EXPECT_FALSE(win::KillTimer(a));
    EXPECT_TRUE(win::KillTimer(b));
}

TEST_F(AMessageLoop, LetsAOneShotCallbackKillItsOwnTimer) {
    int fired = 0;
    win::UINT_PTR id = 0;
    id = win::SetTimer(1, [&](win::UINT_PTR self) {
        EXPECT_EQ(self, id);
        EXPECT_TRUE(win::KillTimer(self));
        ++fired;
    });
    ASSERT_TRUE(pumpUntil([&] { return fired > 0; }));
    win::Sleep(10);
    win::PumpMessages();
    EXPECT_EQ(fired, 1);
}

TEST_F(AMessageLoop, DispatchesNothingWhileSleepingAndEverythingDueOnPump) {
    int fired = 0;
    bool posted = false;
    win::UINT_PTR id = win::SetTimer(1, [&](win::UINT_PTR self) {
        win::KillTimer(self);
        ++fired;
    });
    QTimer::singleShot(0, [&] { posted = true; });
    win::Sleep(20);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(posted);
    win::PumpMessages();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(posted);
    EXPECT_FALSE(win::KillTimer(id));
}

TEST_F(AMessageLoop, WaitsForAMessageUntilItsDeadline) {
    win::PumpMessages();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(win::WaitMessage(30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);

    bool fired = false;
    win::UINT_PTR id = win::SetTimer(5, [&](win::UINT_PTR self) {
        win::KillTimer(self);
        fired = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return fired; }));
    EXPECT_FALSE(win::KillTimer(id));
}

TEST_F(AMessageLoop, ServesTimersInsideANestedPump) {
    // The server's end-of-job wait pumps from inside a timer callback; other timers still run.
    bool innerFired = false;
    bool outerDone = false;
    win::SetTimer(1, [&](win::UINT_PTR self) {
        win::KillTimer(self);
        win::SetTimer(1, [&](win::UINT_PTR inner) {
            win::KillTimer(inner);
            innerFired = true;
        });
        auto end = std::chrono::steady_clock::now() + 2s;
        while (!innerFired && std::chrono::steady_clock::now() < end)
            win::PumpMessages();
        outerDone = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return outerDone; }));
    EXPECT_TRUE(innerFired);
}

} // namespace
