#pragma once

// The device names of the printers installed on the machine, as the installation check
// visits them.

#include <functional>
#include <string>
#include <vector>

namespace zintor {

using PrinterListSource = std::function<std::vector<std::string>()>;

// Lists the printers through the platform's print spooler.
std::vector<std::string> InstalledPrinterNames();

} // namespace zintor
