#pragma once

// The Office applications the routes drive. Every call into one is bounded, so that an
// application that stops answering costs its document, not the batch: the application's
// process is ended, the document fails, and the next document gets a fresh application.

#include "automation/Dispatch.h"

#include <chrono>
#include <string_view>

namespace win {
class zqRegistry;
}

namespace zintor {

class RouteHost;

// "OfficeCallTimeout" (REG_DWORD, seconds) in the server's key under HKEY_CURRENT_USER;
// missing or 0: 120 s. An application stops whatever hangs inside it within that time and
// answers. A call may first have to start the application's office, which has a bound of its
// own (the larger of the call timeout and 60 s); the server waits for both, and the margin on
// top, before it gives up on the application itself.
inline constexpr std::chrono::seconds kDefaultOfficeCallTimeout{120};
inline constexpr std::chrono::seconds kShortestOfficeStart{60};
inline constexpr std::chrono::seconds kOfficeCallMargin{30};
std::chrono::milliseconds OfficeCallBound(win::zqRegistry& registry);

// Creates "Word.Application", "Excel.Application" or "Powerpoint.Application" with every
// call into it bounded by OfficeCallBound.
win::automation::DispatchPtr CreateOfficeApplication(RouteHost& host, std::string_view progId);

// Drops the application objects whose process has ended (a bound ended it, or it died):
// the next document creates them again.
void DropEndedApplications(RouteHost& host);

} // namespace zintor
