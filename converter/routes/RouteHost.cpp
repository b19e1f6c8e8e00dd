#include "routes/RouteHost.h"

#include "registry/zqRegistry.h"
#include "ui/MessageBox.h"

namespace zintor {

void ReportError(RouteHost& host, const ErrorReport& report) {
    ErrorState& errors = host.Errors();
    if (errors.Record(report))
        win::MessageBox(errors.text(), host.Text().ErrorTitleBox, win::MB_OK | report.icon);
}

bool RouteHost::PrinterHoldsJobs() {
    const auto jobs = PrinterJobs();
    return !jobs || !jobs->empty();
}

void ExpectJobEnd(RouteHost& host) {
    host.Registry().WriteValue("EndConvert", "FALSE", "");
    host.jobsBeforeJob_ = host.PrinterJobs().value_or(std::vector<std::uint32_t>{});
}

} // namespace zintor
