#pragma once

// What the Office routes need of the server object: its texts, its error state, the registry
// component (its current key is the server's key), the settings copy with its save, and the
// three application slots the routes fill and the batch empties.

#include "automation/Dispatch.h"
#include "core/DllText.h"
#include "core/ErrorState.h"
#include "core/PrinterSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace win {
class zqRegistry;
}

namespace zintor {

class RouteHost {
public:
    virtual ~RouteHost() = default;

    virtual const DllText& Text() const = 0;
    virtual ErrorState& Errors() = 0;
    virtual win::zqRegistry& Registry() = 0;
    virtual PrinterSettings& Settings() = 0;
    // Writes the settings copy into the settings file; true when it was saved.
    virtual bool SavePrinterSettings() = 0;

    virtual win::automation::DispatchPtr& WordApp() = 0;
    virtual win::automation::DispatchPtr& ExcelApp() = 0;
    virtual win::automation::DispatchPtr& PowerpointApp() = 0;

    // Takes every job off the printer "ZINTOR" after a wait that passed its bound (a job's, or
    // a batch's for jobs of no running batch), so that none of them makes its PDF later under
    // another document's name.
    virtual void DeletePrinterJobs() = 0;
    // The jobs on the printer "ZINTOR", queued or printing, in the order they print; nothing
    // when its queue cannot be looked at.
    virtual std::optional<std::vector<std::uint32_t>> PrinterJobs() = 0;
    // Whether the printer may still be working on a job: false once its queue is known to be
    // empty.
    bool PrinterHoldsJobs();

    // The jobs that were on the printer just before "EndConvert" was last set to "FALSE" for
    // a job: none of them is that job.
    const std::vector<std::uint32_t>& JobsBeforeJob() const { return jobsBeforeJob_; }

private:
    friend void ExpectJobEnd(RouteHost& host);

    std::vector<std::uint32_t> jobsBeforeJob_;
};

// Stores the report as ErrGestion asks and shows the server's own box when it asks for one.
void ReportError(RouteHost& host, const ErrorReport& report);

// Before a job is sent: the jobs on the printer now are noted (JobsBeforeJob), and then
// "EndConvert" in the server's key becomes "FALSE".
void ExpectJobEnd(RouteHost& host);

} // namespace zintor
