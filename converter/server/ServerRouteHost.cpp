/*
 * Passes each route request on to the batch host it was built with, and printer job queries and
 * deletions straight to the printer named by kPrinterName. It keeps only a reference, so the batch
 * must outlive it.
 */
#include "server/ServerRouteHost.h"

#include "routes/InstalledPrinters.h"
#include "routes/PrinterSettingsFile.h"
#include "server/BatchHost.h"

namespace zintor {

const DllText& ServerRouteHost::Text() const {
    return batch_.Text();
}

ErrorState& ServerRouteHost::Errors() {
    return batch_.Errors();
}

win::zqRegistry& ServerRouteHost::Registry() {
    return batch_.Registry();
}

PrinterSettings& ServerRouteHost::Settings() {
    return batch_.Settings();
}

bool ServerRouteHost::SavePrinterSettings() {
    return batch_.SettingsFile().SavePrinterSettings();
}

// The batch's own slot, by reference: an application a route stores here is the one the batch
// later quits.
win::automation::DispatchPtr& ServerRouteHost::WordApp() {
    return batch_.WordApp();
}

win::automation::DispatchPtr& ServerRouteHost::ExcelApp() {
    return batch_.ExcelApp();
}

win::automation::DispatchPtr& ServerRouteHost::PowerpointApp() {
    return batch_.PowerpointApp();
}

// The namespace qualifier is needed because this member's name hides the free function of the same
// name.
void ServerRouteHost::DeletePrinterJobs() {
    zintor::DeletePrinterJobs(kPrinterName);
}

std::optional<std::vector<std::uint32_t>> ServerRouteHost::PrinterJobs() {
    return PrinterJobIds(kPrinterName);
}

} // namespace zintor
