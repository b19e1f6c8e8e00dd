#pragma once

// The printers installed on the machine, as the installation check visits them, and their
// queues.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zintor {

using PrinterListSource = std::function<std::vector<std::string>()>;

// Lists the printers through the platform's print spooler.
std::vector<std::string> InstalledPrinterNames();

// Takes every job, queued or printing, off the printer's queue. Nothing happens when the
// printer or the spooler cannot be reached.
void DeletePrinterJobs(const std::string& printer);

// The identifiers of the jobs on the printer, queued or printing, in the order they print;
// nothing when the printer or the spooler cannot be reached.
std::optional<std::vector<std::uint32_t>> PrinterJobIds(const std::string& printer);

} // namespace zintor
