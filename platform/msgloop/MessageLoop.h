#pragma once

// The thread's message queue, on Qt's event loop (a QCoreApplication is made when the
// program has none), so that timers and incoming D-Bus calls are served by the same pump.

#include "machine/WinTypes.h"

#include <chrono>
#include <functional>

namespace win {

using TIMERPROC = std::function<void(UINT_PTR timerId)>;

// A timer without a window: fires every interval until killed; the result is its
// identifier, never 0.
UINT_PTR SetTimer(UINT intervalMs, TIMERPROC callback);
BOOL KillTimer(UINT_PTR timerId);

// Dispatches every message waiting now (timers, incoming calls) and returns.
void PumpMessages();
// Waits until a message arrives or the deadline passes, dispatching what arrives; true
// when something was dispatched.
bool WaitMessage(std::chrono::milliseconds timeout);
// Blocks the thread; nothing is dispatched meanwhile.
void Sleep(DWORD milliseconds);

// Makes sure the thread has an event loop (creates a QCoreApplication when there is none).
void EnsureMessageLoop();

} // namespace win
