#include "InstalledPrinters.h"

#include "spooler/Spooler.h"

namespace zintor {

std::vector<std::string> InstalledPrinterNames() {
    std::vector<std::string> names;
    std::vector<win::PRINTER_INFO_2> printers;
    // A spooler that does not answer lists no printer.
    if (win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 4, &printers)) {
        for (const auto& printer : printers) {
            names.push_back(printer.pPrinterName);
        }
    }
    return names;
}

} // namespace zintor
