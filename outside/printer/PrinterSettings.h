#pragma once

// The section "Parameters" of the product's settings file, as the conversion server last
// wrote it: read afresh for every job.

#include <optional>
#include <string>

namespace zq::printer {

struct PrinterSettings {
    bool autolaunch = false;
    bool email = false;
    bool combineDocuments = false;
    std::string processPdf;
    std::string conversionParameters;
    std::string fixedDir;
    std::string outputFile;
    std::string outputFolder;
};

// Nothing when the file cannot be read. Flags are on exactly when their text is "1";
// empty "Conversion Parameters" read as the product's default options.
std::optional<PrinterSettings> readPrinterSettings(const std::string& settingsFile);

} // namespace zq::printer
