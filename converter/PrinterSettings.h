#pragma once

// The object's copy of the printer product's settings (section "Parameters" of its settings
// file) and the installation check. Booleans are automation booleans kept as written: only -1
// counts as true where the server tests them.

#include "ConvParam.h"

#include <cstdint>
#include <string>

namespace win {
class zqRegistry;
}

namespace zintor {

struct PrinterSettings {
    std::string SettingsPath;
    bool FullInstalled = false;
    std::int16_t Autolaunch = 0;
    std::int16_t EMail = 0;
    bool CombineDocuments = false;
    std::string ProcessPDF;
    ConvParam Parameters;
    std::string FixedDir;
    std::string OutputFile;
    std::string OutputFolder;
};

// "EndProcessExe" under HKEY_LOCAL_MACHINE, then the printer check; computed once per object.
bool ComputeFullInstalled(win::zqRegistry& registry, PrinterSettings& settings);

// Not yet built: the spooler's printer list and the settings file come with the batch.
// IsPrinterInstalled reads false and records nothing; LoadPrinterSettings reads nothing.
bool IsPrinterInstalled(win::zqRegistry& registry, PrinterSettings& settings);
void LoadPrinterSettings(PrinterSettings& settings);

} // namespace zintor
