#include "ui/Timer.h"

#include "msgloop/MessageLoop.h"

namespace win::ui {

Timer::~Timer() {
    if (timer_)
        KillTimer(timer_);
}

void Timer::setInterval(UINT milliseconds) {
    if (timer_) {
        KillTimer(timer_);
        timer_ = 0;
    }
    interval_ = milliseconds;
    if (interval_ > 0)
        timer_ = SetTimer(interval_, [this](UINT_PTR) { fire(); });
}

void Timer::fire() {
    if (onTimer)
        onTimer();
}

} // namespace win::ui
