#pragma once

// The wait for the end of one print job: it ends when the end-process program reports the
// job done ("EndConvert" = "TRUE"), when the settings file can no longer be loaded, when the
// route has a failure pending, or when the job has taken longer than the bound. Messages are
// dispatched between the polls, so clients' calls and timers are served meanwhile.

#include "routes/RouteFailure.h"

#include <chrono>
#include <cstdint>

namespace win {
class zqRegistry;
}

namespace zintor {

class RouteHost;

// "EndConvertTimeout" (seconds, as text) in the server's key under HKEY_CURRENT_USER;
// missing or not a positive number: 600 s.
inline constexpr std::chrono::milliseconds kDefaultEndConvertTimeout{600'000};
std::chrono::milliseconds EndConvertTimeout(win::zqRegistry& registry);

// The pending error of a job that did not end within the bound (ERROR_TIMEOUT as a code).
inline constexpr std::int32_t kEndConvertTimeoutNumber = static_cast<std::int32_t>(0x800705B4u);
inline constexpr const char* kEndConvertTimeoutText = "The print job did not finish in time";

// A failure of its own is thrown (the route records it); the bound passing is recorded in
// `pending` and takes the unfinished jobs off the printer. Writes "EndConvert" = "TRUE"
// when it ends without a failure of its own.
void WaitEndConvert(RouteHost& host, PendingError& pending);

} // namespace zintor
