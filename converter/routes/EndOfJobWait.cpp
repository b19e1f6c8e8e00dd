#include "routes/EndOfJobWait.h"

#include "core/ServerKeys.h"
#include "inifile/zqIniFile.h"
#include "msgloop/MessageLoop.h"
#include "registry/zqRegistry.h"
#include "routes/RouteHost.h"

#include <charconv>
#include <memory>

namespace zintor {

namespace {

// A pass that finds nothing to dispatch waits this long for a message rather than spin:
// the printer chain works on the same processors.
constexpr std::chrono::milliseconds kIdleWait{10};
// How often the printer's queue is looked at: the job leaving it unreported is rare.
constexpr std::chrono::milliseconds kQueueLook{100};

} // namespace

std::chrono::milliseconds SecondsSetting(win::zqRegistry& registry, const char* valueName,
                                         std::chrono::milliseconds fallback) {
    const std::string text =
        registry.GetValue(static_cast<win::LONG>(win::HKEY_CURRENT_USER), kServerKey, 1, valueName);
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (text.empty() || error != std::errc() || stop != end || !(seconds > 0) || seconds > 1e9)
        return fallback;
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

std::chrono::milliseconds EndConvertTimeout(win::zqRegistry& registry) {
    return SecondsSetting(registry, "EndConvertTimeout", kDefaultEndConvertTimeout);
}

void WaitEndConvert(RouteHost& host, PendingError& pending) {
    win::zqRegistry& registry = host.Registry();
    const std::string settingsPath = host.Settings().SettingsPath;
    const auto deadline = std::chrono::steady_clock::now() + EndConvertTimeout(registry);
    auto nextQueueLook = std::chrono::steady_clock::now();
    std::unique_ptr<win::zqIniFile> ini;
    for (;;) {
        if (!ini)
            ini = win::zqIniFile::create();
        if (ini->LoadFile(settingsPath) != 0)
            break;
        win::PumpMessages();
        if (registry.ReadValue("EndConvert", "") == "TRUE")
            break;
        win::PumpMessages();
        if (pending.IsPending())
            break;
        win::WaitMessage(kIdleWait);
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextQueueLook) {
            nextQueueLook = now + kQueueLook;
            // The printer runs the end-process program before the job leaves its queue, so an
            // end reported at all reads here by now.
            if (!host.PrinterHoldsJobs()) {
                if (registry.ReadValue("EndConvert", "") != "TRUE")
                    pending.Record(kEndConvertMissingNumber, kEndConvertMissingText);
                break;
            }
        }
        if (now >= deadline) {
            pending.Record(kEndConvertTimeoutNumber, kEndConvertTimeoutText);
            host.DeletePrinterJobs();
            break;
        }
    }
    registry.WriteValue("EndConvert", "TRUE", "");
}

} // namespace zintor
