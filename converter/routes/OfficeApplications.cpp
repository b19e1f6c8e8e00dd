#include "routes/OfficeApplications.h"

#include "automation/CreateObject.h"
#include "core/ServerKeys.h"
#include "registry/zqRegistry.h"
#include "routes/RouteHost.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace zintor {

std::chrono::milliseconds OfficeCallBound(win::zqRegistry& registry) {
    // A REG_DWORD reads as its decimal text.
    const std::string text = registry.GetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER),
                                               kServerKey, 1, "OfficeCallTimeout");
    std::uint32_t seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    std::chrono::seconds timeout = kDefaultOfficeCallTimeout;
    if (!text.empty() && error == std::errc() && stop == end && seconds > 0)
        timeout = std::chrono::seconds(seconds);
    return std::max(timeout, kShortestOfficeStart) + timeout + kOfficeCallMargin;
}

win::automation::DispatchPtr CreateOfficeApplication(RouteHost& host, std::string_view progId) {
    return win::automation::CreateObject(progId, OfficeCallBound(host.Registry()));
}

void DropEndedApplications(RouteHost& host) {
    for (win::automation::DispatchPtr* app :
         {&host.WordApp(), &host.ExcelApp(), &host.PowerpointApp()})
        if (*app && !win::automation::ServerRunning(*app))
            app->reset();
}

} // namespace zintor
