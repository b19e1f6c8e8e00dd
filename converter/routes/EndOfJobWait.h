#pragma once

// The wait for the end of one print job: it ends when the end-process program reports the
// job done ("EndConvert" = "TRUE"), when the settings file can no longer be loaded, when the
// route has a failure pending, when the job has left the printer without its end reported,
// or when the job has taken longer than the bound. Messages are dispatched between the polls,
// so clients' calls and timers are served meanwhile.
//
// The end-process program says only that some job ended. When another job was on the printer
// as this one was sent (one a batch that died left there), its end may come first, so the
// end is taken only once every job that was there then has left the printer.

#include "routes/RouteFailure.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace win {
class zqRegistry;
}

namespace zintor {

class RouteHost;

// A bound in seconds, as text, in the server's key under HKEY_CURRENT_USER; `fallback` when
// the value is missing or not a positive number.
std::chrono::milliseconds SecondsSetting(win::zqRegistry& registry, const char* valueName,
                                         std::chrono::milliseconds fallback);

// "EndConvertTimeout"; 600 s by default.
inline constexpr std::chrono::milliseconds kDefaultEndConvertTimeout{600'000};
std::chrono::milliseconds EndConvertTimeout(win::zqRegistry& registry);

// The pending error of a job that did not end within the bound (ERROR_TIMEOUT as a code).
inline constexpr std::int32_t kEndConvertTimeoutNumber = static_cast<std::int32_t>(0x800705B4u);
inline constexpr const char* kEndConvertTimeoutText = "The print job did not finish in time";

// The pending error of a job that left the printer unreported: the printer made no PDF (it
// then leaves the end-process program out), or that program could not write "EndConvert".
inline constexpr std::int32_t kEndConvertMissingNumber = static_cast<std::int32_t>(0x80004005u);
inline constexpr const char* kEndConvertMissingText =
    "The print job left the printer ZINTOR without its end being reported in "
    "HKEY_CURRENT_USER\\Software\\Quenlow\\DLLs\\ZintorLib: the printer made no PDF, or the "
    "end-process program could not write \"EndConvert\" (the printer's log zintor.log says which)";

// A failure of its own is thrown (the route records it); the bound passing, or the job
// leaving the printer unreported, is recorded in `pending` (the bound also takes the
// unfinished jobs off the printer). Writes "EndConvert" = "TRUE" when it ends without a
// failure of its own.
void WaitEndConvert(RouteHost& host, PendingError& pending);

// Before a batch's first job: every job on the printer then is one of no running batch (a
// server that died left it), whose end would be taken for that first job's and whose PDF
// would be made under its names. Waits, dispatching messages, until the printer holds no job,
// at most EndConvertTimeout, and then takes what is left off it; the server's log says so.
// False when `stopped` (a Cancel, the server asked to end) ended the wait first: the jobs are
// left as they are and the batch sends none of its own.
bool WaitForFreePrinter(RouteHost& host, const std::function<bool()>& stopped);

} // namespace zintor
