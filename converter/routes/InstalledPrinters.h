#pragma once

// The printers installed on the machine, as the installation check visits them, and their
// queues.

#include <functional>
#include <string>
#include <vector>

namespace zintor {

using PrinterListSource = std::function<std::vector<std::string>()>;

// Lists the printers through the platform's print spooler.
std::vector<std::string> InstalledPrinterNames();

// Takes every job, queued or printing, off the printer's queue. Nothing happens when the
// printer or the spooler cannot be reached.
void DeletePrinterJobs(const std::string& printer);

// False only when the spooler says the printer's queue holds no job, queued or printing;
// true while it holds one or when the printer or the spooler cannot be reached.
bool PrinterHoldsJobs(const std::string& printer);

} // namespace zintor
