#include "routes/EndOfJobWait.h"

#include "core/ServerKeys.h"
#include "inifile/zqIniFile.h"
#include "msgloop/MessageLoop.h"
#include "registry/zqRegistry.h"
#include "routes/RouteHost.h"
#include "routes/ServerLog.h"

#include <algorithm>
#include <charconv>
#include <memory>

namespace zintor {

namespace {

// A pass that finds nothing to dispatch waits this long for a message rather than spin:
// the printer chain works on the same processors.
constexpr std::chrono::milliseconds kIdleWait{10};
// How often the printer's queue is looked at: the job leaving it unreported is rare.
constexpr std::chrono::milliseconds kQueueLook{100};
// How long jobs taken off the printer may take to leave its queue.
constexpr std::chrono::seconds kDeletedJobsLeave{30};

bool contains(const std::vector<std::uint32_t>& jobs, std::uint32_t id) {
    return std::find(jobs.begin(), jobs.end(), id) != jobs.end();
}

// The jobs an end must outlast: none when the job just sent was alone on the printer, else
// every job there before it was sent or now.
std::vector<std::uint32_t> JobsToOutlast(RouteHost& host) {
    std::vector<std::uint32_t> jobs = host.JobsBeforeJob();
    const auto now = host.PrinterJobs().value_or(std::vector<std::uint32_t>{});
    if (jobs.empty() && now.size() <= 1)
        return {};
    for (const std::uint32_t id : now) {
        if (!contains(jobs, id))
            jobs.push_back(id);
    }
    return jobs;
}

// A queue that cannot be looked at holds none of them.
bool AnyOnPrinter(RouteHost& host, const std::vector<std::uint32_t>& jobs) {
    if (jobs.empty())
        return false;
    const auto now = host.PrinterJobs();
    return now && std::any_of(now->begin(), now->end(),
                              [&](std::uint32_t id) { return contains(jobs, id); });
}

std::string JobsText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " print job" : " print jobs");
}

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
    const std::vector<std::uint32_t> outlast = JobsToOutlast(host);
    std::unique_ptr<win::zqIniFile> ini;
    for (;;) {
        if (!ini)
            ini = win::zqIniFile::create();
        if (ini->LoadFile(settingsPath) != 0)
            break;
        win::PumpMessages();
        if (registry.ReadValue("EndConvert", "") == "TRUE" && !AnyOnPrinter(host, outlast))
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

bool WaitForFreePrinter(RouteHost& host, const std::function<bool()>& stopped) {
    const auto found = host.PrinterJobs();
    if (!found || found->empty())
        return true;
    auto deadline = std::chrono::steady_clock::now() + EndConvertTimeout(host.Registry());
    bool deleted = false;
    bool wasStopped = false;
    for (;;) {
        const auto jobs = host.PrinterJobs();
        if (!jobs || jobs->empty())
            break;
        wasStopped = stopped();
        if (wasStopped)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (deleted)
                break;
            // A job stopped where it prints leaves the queue once the spooler has reaped it.
            host.DeletePrinterJobs();
            deleted = true;
            deadline = std::chrono::steady_clock::now() + kDeletedJobsLeave;
        }
        win::PumpMessages();
        win::WaitMessage(kQueueLook);
    }
    const char* outcome =
        wasStopped ? "the batch was stopped while it waited for them and sent no job"
        : deleted  ? "they had not ended within EndConvertTimeout and were taken off the printer "
                     "before its first job"
                   : "its first job was sent once they had ended";
    LogServerEvent("the printer ZINTOR held " + JobsText(found->size()) +
                   " of no running batch when a batch started; " + outcome);
    return !wasStopped;
}

} // namespace zintor
