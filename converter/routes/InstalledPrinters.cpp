#include "routes/InstalledPrinters.h"

#include "spooler/Spooler.h"

namespace zintor {

std::vector<std::string> InstalledPrinterNames() {
    std::vector<std::string> names;
    std::vector<win::PRINTER_INFO_2> printers;
    // A spooler that does not answer lists no printer.
    if (win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 4, &printers)) {
        for (const auto& printer : printers)
            names.push_back(printer.pPrinterName);
    }
    return names;
}

void DeletePrinterJobs(const std::string& printer) {
    win::HANDLE handle = 0;
    if (!win::OpenPrinter(printer, &handle, nullptr))
        return;
    std::vector<win::JOB_INFO_1> jobs;
    if (win::EnumJobs(handle, 0, 0xFFFFFFFFu, 1, &jobs)) {
        for (const auto& job : jobs)
            win::SetJob(handle, job.JobId, 0, nullptr, win::JOB_CONTROL_DELETE);
    }
    win::ClosePrinter(handle);
}

std::optional<std::vector<std::uint32_t>> PrinterJobIds(const std::string& printer) {
    win::HANDLE handle = 0;
    if (!win::OpenPrinter(printer, &handle, nullptr))
        return std::nullopt;
    std::vector<win::JOB_INFO_1> jobs;
    const bool listed = win::EnumJobs(handle, 0, 0xFFFFFFFFu, 1, &jobs);
    win::ClosePrinter(handle);
    if (!listed)
        return std::nullopt;
    std::vector<std::uint32_t> ids;
    for (const auto& job : jobs)
        ids.push_back(job.JobId);
    return ids;
}

} // namespace zintor
