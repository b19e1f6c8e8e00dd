/*
 * Stands in for the end-process program. Each JobPrinted, depending on the cue, writes `value_` to
 * EndConvert under the server key at once, from a one-shot message-loop timer after the delay, or
 * not at all. `reported_` counts the writes.
 */
#include "routes/testing/FakeEndProcess.h"

#include "core/ServerKeys.h"
#include "msgloop/MessageLoop.h"
#include "registry/zqRegistry.h"

namespace zq::fake {

FakeEndProcess::FakeEndProcess(Cue cue, std::chrono::milliseconds delay, std::string value)
    : cue_(cue), delay_(delay), value_(std::move(value)) {}

FakeEndProcess::~FakeEndProcess() {
    if (timer_ != 0)
        win::KillTimer(timer_);
}

void FakeEndProcess::JobPrinted() {
    switch (cue_) {
    case Cue::AtPrintOut:
        Report();
        break;
    case Cue::AfterDelay:
        // A second job before the delay runs out restarts the wait instead of queuing a second
        // report, so at most one timer is pending.
        if (timer_ != 0)
            win::KillTimer(timer_);
        timer_ = win::SetTimer(static_cast<win::UINT>(delay_.count()), [this](win::UINT_PTR id) {
            // The timer is killed before reporting so it fires only once. `timer_` is cleared so
            // the destructor does not kill it again.
            win::KillTimer(id);
            timer_ = 0;
            Report();
        });
        break;
    case Cue::Never:
        break;
    }
}

void FakeEndProcess::Report() {
    // A process of its own would use a component of its own.
    win::zqRegistry::create()->SetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER),
                                        zintor::kServerKey, 1, "EndConvert", value_);
    ++reported_;
}

} // namespace zq::fake
