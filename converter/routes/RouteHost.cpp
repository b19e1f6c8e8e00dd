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
    // Listed first: a job that ends between the two then writes its "TRUE" before this
    // "FALSE", not after it, where it would be taken for the end of the job about to be sent.
    host.jobsBeforeJob_ = host.PrinterJobs().value_or(std::vector<std::uint32_t>{});
    host.Registry().WriteValue("EndConvert", "FALSE", "");
}

} // namespace zintor
