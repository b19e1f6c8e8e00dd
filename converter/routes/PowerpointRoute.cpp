#include "automation/CreateObject.h"
#include "routes/EndOfJobWait.h"
#include "routes/OfficeApplications.h"
#include "routes/OfficeRoutes.h"
#include "routes/RouteHost.h"

namespace zintor {

using namespace win::automation;

namespace {

constexpr std::int32_t kPowerpointFileNotFound = 5174;

ErrorReport PowerpointReport(const DllText& t, const std::string& src,
                             const PendingError& pending) {
    if (pending.Number() == kPowerpointFileNotFound)
        return errors::FileNotFound(t, src, pending.Number());
    return errors::Unknown(t, pending.Number(), pending.Description());
}

DispatchPtr PrintOptions(const DispatchPtr& presentation) {
    return Get(presentation, "PrintOptions").toObject();
}

} // namespace

bool ConvertPowerpointFile(RouteHost& host, const std::string& src) {
    ExpectJobEnd(host);

    PendingError pending;
    DispatchPtr& powerpoint = host.PowerpointApp();
    if (!powerpoint) {
        RunStep(pending,
                [&] { powerpoint = CreateOfficeApplication(host, "Powerpoint.Application"); });
    }
    DispatchPtr presentation;
    const bool opened = RunStep(pending, [&] {
        presentation = Call(Get(powerpoint, "Presentations").toObject(), "Open",
                            {Named("fileName", src), Named("ReadOnly", true),
                             Named("WithWindow", std::int16_t{0})})
                           .toObject();
    });
    // A failed open is the document's failure: the steps on the missing presentation would
    // only replace it with "Object variable not set", hiding a missing or damaged file.
    if (opened) {
        RunStep(pending, [&] { Put(PrintOptions(presentation), "ActivePrinter", "ZINTOR"); });
        RunStep(pending, [&] { Put(PrintOptions(presentation), "PrintInBackground", false); });
        RunStep(pending, [&] { Call(presentation, "PrintOut"); });
    }
    if (!pending.IsPending())
        RunStep(pending, [&] { WaitEndConvert(host, pending); });

    // Classified before the presentation is closed: a failing close changes nothing.
    bool result = true;
    if (pending.IsPending()) {
        ReportError(host, PowerpointReport(host.Text(), src, pending));
        result = false;
    }
    if (presentation) {
        try {
            Call(presentation, "Close");
        } catch (...) {
        }
        presentation.reset();
    }
    return result;
}

} // namespace zintor
