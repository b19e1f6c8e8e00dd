// Median time of one value write and one value read through zqRegistry, the way the server
// polls "EndConvert". Not a test: run it by hand.

#include "registry/zqRegistry.h"
#include "testsupport/TestMachine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

template <class Call> double medianMicroseconds(int runs, Call&& call) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        call(i);
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[runs / 2];
}

} // namespace

int main() {
    zq::test::TestMachine machine;
    auto registry = win::zqRegistry::create();
    registry->OpenKey(static_cast<win::LONG>(win::HKEY_CURRENT_USER),
                      "Software\\Quenlow\\DLLs\\ZintorLib", 1);
    constexpr int kRuns = 2000;
    double write = medianMicroseconds(
        kRuns, [&](int i) { registry->WriteValue("EndConvert", i % 2 ? "TRUE" : "FALSE", ""); });
    double read =
        medianMicroseconds(kRuns, [&](int) { (void)registry->ReadValue("EndConvert", ""); });
    double get = medianMicroseconds(kRuns, [&](int) {
        (void)registry->GetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER),
                                 "Software\\Quenlow\\DLLs\\ZintorLib", 1, "EndConvert");
    });
    std::printf("median of %d: WriteValue %.1f us, ReadValue %.1f us, GetValue %.1f us\n", kRuns,
                write, read, get);
    return 0;
}
