// Prints how fast calls and events cross processes: the median and 99th percentile of a
// property read, and the events per second a server delivers to a client's sink.
// A benchmark, not a test: it asserts nothing.

#include "TestObject.h"
#include "msgloop/MessageLoop.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestMachine.h"

#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace win::automation;
using Clock = std::chrono::steady_clock;

int main() {
    zq::test::PrivateBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "%s\n", bus.error().c_str());
        return 1;
    }
    bus.makeSessionBus();
    zq::test::TestMachine machine;
    win::EnsureMessageLoop();
    if (QProcess::execute(ZQ_TEST_SERVER, {"--regserver"}) != 0) {
        std::fprintf(stderr, "cannot register the test server\n");
        return 1;
    }
    DispatchPtr object = CreateObject(zq::test::kTestProgId);
    Put(object, "Name", "benchmark");

    constexpr int kReads = 5000;
    for (int i = 0; i < 200; ++i)
        Get(object, "Name");
    std::vector<double> micros;
    micros.reserve(kReads);
    for (int i = 0; i < kReads; ++i) {
        auto start = Clock::now();
        Get(object, "Name");
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    std::printf(
        "property read across processes: median %.1f us, 99th percentile %.1f us (%d reads)\n",
        micros[kReads / 2], micros[kReads * 99 / 100], kReads);

    constexpr std::int16_t kEvents = 20000;
    long received = 0;
    auto sink = EventSink::create(zq::test::testObjectEvents());
    sink->on("Progress", [&](std::int16_t) { ++received; });
    win::DWORD cookie = object->connectionPoint()->Advise(sink);
    auto start = Clock::now();
    Call(object, "Run", {kEvents});
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    object->connectionPoint()->Unadvise(cookie);
    std::printf("events across processes: %.0f events per second (%ld events in %.2f s)\n",
                received / seconds, received, seconds);

    object.reset();
    win::PumpMessages();
    return 0;
}
