#include "server/ServerRouteHost.h"

#include "routes/InstalledPrinters.h"
#include "routes/PrinterSettingsFile.h"
#include "server/cZintorConverter.h"

namespace zintor {

const DllText& ServerRouteHost::Text() const {
    return c_.text_;
}

ErrorState& ServerRouteHost::Errors() {
    return c_.errors_;
}

win::zqRegistry& ServerRouteHost::Registry() {
    return *c_.registry_;
}

PrinterSettings& ServerRouteHost::Settings() {
    return c_.settings_;
}

bool ServerRouteHost::SavePrinterSettings() {
    return c_.settingsFile_->SavePrinterSettings();
}

win::automation::DispatchPtr& ServerRouteHost::WordApp() {
    return c_.WordApp_;
}

win::automation::DispatchPtr& ServerRouteHost::ExcelApp() {
    return c_.ExcelApp_;
}

win::automation::DispatchPtr& ServerRouteHost::PowerpointApp() {
    return c_.PowerpointApp_;
}

void ServerRouteHost::DeletePrinterJobs() {
    zintor::DeletePrinterJobs(kPrinterName);
}

} // namespace zintor
