#pragma once

// A timer control: while its interval is above 0 it calls onTimer every interval, from the
// thread's message loop (msgloop), between the program's other handlers.

#include "machine/WinTypes.h"

#include <functional>
#include <string>

namespace win::ui {

class Timer {
public:
    explicit Timer(std::string name) : name_(std::move(name)) {}
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    UINT Interval() const { return interval_; }
    // 0 stops the timer.
    void setInterval(UINT milliseconds);

    std::function<void()> onTimer;
    // One tick now, as the message loop would give it (tests).
    void fire();

private:
    std::string name_;
    UINT interval_ = 0;
    UINT_PTR timer_ = 0;
};

} // namespace win::ui
