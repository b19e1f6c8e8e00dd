#pragma once

// The object's copy of the printer product's settings (section "Parameters" of its settings
// file) and the result of the installation check. Booleans are automation booleans kept as
// written: only -1 counts as true where the server tests them.

#include "core/ConvParam.h"

#include <cstdint>
#include <string>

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

} // namespace zintor
