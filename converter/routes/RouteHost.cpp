#include "routes/RouteHost.h"

#include "registry/zqRegistry.h"
#include "ui/MessageBox.h"

namespace zintor {

void ReportError(RouteHost& host, const ErrorReport& report) {
    ErrorState& errors = host.Errors();
    if (errors.Record(report))
        win::MessageBox(errors.text(), host.Text().ErrorTitleBox, win::MB_OK | report.icon);
}

void WriteEndConvert(RouteHost& host, const std::string& value) {
    host.Registry().WriteValue("EndConvert", value, "");
}

} // namespace zintor
