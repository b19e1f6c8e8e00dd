#pragma once

// The converter object as its Office routes see it during one route of a batch: its texts,
// error state, registry component, settings copy with the settings file's save, and its
// three Office application slots.

#include "routes/RouteHost.h"

namespace zintor {

class BatchHost;

class ServerRouteHost final : public RouteHost {
public:
    explicit ServerRouteHost(BatchHost& batch) : batch_(batch) {}

    const DllText& Text() const override;
    ErrorState& Errors() override;
    win::zqRegistry& Registry() override;
    PrinterSettings& Settings() override;
    bool SavePrinterSettings() override;

    win::automation::DispatchPtr& WordApp() override;
    win::automation::DispatchPtr& ExcelApp() override;
    win::automation::DispatchPtr& PowerpointApp() override;

    void DeletePrinterJobs() override;
    std::optional<std::vector<std::uint32_t>> PrinterJobs() override;

private:
    BatchHost& batch_;
};

} // namespace zintor
