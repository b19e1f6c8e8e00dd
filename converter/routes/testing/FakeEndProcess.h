#pragma once

// Plays the end-process program: reports the end of a print job by setting "EndConvert" to
// "TRUE" in the server's key, at once when the job is printed, after a delay (through a
// timer, so only a wait that pumps messages sees it), or never.

#include "machine/WinTypes.h"

#include <chrono>
#include <string>

namespace zq::fake {

class FakeEndProcess {
public:
    enum class Cue { AtPrintOut, AfterDelay, Never };

    explicit FakeEndProcess(Cue cue, std::chrono::milliseconds delay = std::chrono::milliseconds(0),
                            std::string value = "TRUE");
    ~FakeEndProcess();
    FakeEndProcess(const FakeEndProcess&) = delete;
    FakeEndProcess& operator=(const FakeEndProcess&) = delete;

    void SetCue(Cue cue) { cue_ = cue; }
    // A job was printed.
    void JobPrinted();
    int Reported() const { return reported_; }

private:
    void Report();

    Cue cue_;
    std::chrono::milliseconds delay_;
    std::string value_;
    win::UINT_PTR timer_ = 0;
    int reported_ = 0;
};

} // namespace zq::fake
