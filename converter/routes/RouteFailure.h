#pragma once

// The failure rule of the Office routes: once a route has started its automation steps, a
// step that fails records the route's pending error and the route goes on with its next step.

#include "machine/ComError.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace zintor {

// The number of a failed automation call: the low 16 bits of an application's own code
// (0x800Axxxx), otherwise the whole code as a signed value.
std::int32_t ErrorNumberOf(win::HRESULT code);

// The latest failed step of a route; none when the route starts. A step that did not answer
// in time stays the route's failure: the steps after it fail only because of it.
class PendingError {
public:
    bool IsPending() const { return pending_; }
    std::int32_t Number() const { return number_; }
    const std::string& Description() const { return description_; }
    // The failure is a step that did not answer in time.
    bool TimedOut() const;

    void Record(std::int32_t number, std::string description);
    // The failure being handled now (inside a catch block).
    void RecordCurrentException();

private:
    bool pending_ = false;
    std::int32_t number_ = 0;
    std::string description_;
};

// Runs one step; its failure becomes the pending error. True when the step succeeded.
template <class Step> bool RunStep(PendingError& pending, Step&& step) {
    try {
        std::forward<Step>(step)();
        return true;
    } catch (...) {
        pending.RecordCurrentException();
        return false;
    }
}

} // namespace zintor
