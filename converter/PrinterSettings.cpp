#include "PrinterSettings.h"

#include "ServerKeys.h"
#include "registry/zqRegistry.h"

namespace zintor {

bool ComputeFullInstalled(win::zqRegistry& registry, PrinterSettings& settings) {
    if (registry
            .GetValue(static_cast<win::LONG>(win::HKEY_LOCAL_MACHINE), kServerKey, 1,
                      "EndProcessExe")
            .empty()) {
        return false;
    }
    return IsPrinterInstalled(registry, settings);
}

bool IsPrinterInstalled(win::zqRegistry&, PrinterSettings&) {
    return false;
}

void LoadPrinterSettings(PrinterSettings& settings) {
    if (!settings.FullInstalled) {
        return;
    }
}

} // namespace zintor
