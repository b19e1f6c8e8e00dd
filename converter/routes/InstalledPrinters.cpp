#include "InstalledPrinters.h"

#ifdef ZQ_ROUTES_HAVE_SPOOLER
#include "spooler/Spooler.h"
#endif

namespace zintor {

std::vector<std::string> InstalledPrinterNames() {
    std::vector<std::string> names;
#ifdef ZQ_ROUTES_HAVE_SPOOLER
    std::vector<win::PRINTER_INFO_2> printers;
    // A spooler that does not answer lists no printer.
    if (win::EnumPrinters(win::PRINTER_ENUM_LOCAL, nullptr, 4, &printers)) {
        for (const auto& printer : printers) {
            names.push_back(printer.pPrinterName);
        }
    }
#endif
    return names;
}

} // namespace zintor
