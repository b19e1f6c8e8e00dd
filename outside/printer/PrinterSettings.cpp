#include "printer/PrinterSettings.h"

#include "files/Files.h"
#include "inifile/IniDocument.h"
#include "printer/ProductLayout.h"

#include <fstream>
#include <sstream>

namespace zq::printer {

std::optional<PrinterSettings> readPrinterSettings(const std::string& settingsFile) {
    // Read as the INI syntax of the machine, without the maker's component: the product is
    // not the maker's and works where that component is missing.
    auto host = win::HostPath(settingsFile);
    if (!host)
        return std::nullopt;
    std::ifstream in(*host, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    win::IniDocument ini = win::IniDocument::parse(bytes.str());
    auto read = [&](const char* key) {
        return ini.value(kSettingsSection, key).value_or(std::string());
    };
    PrinterSettings s;
    s.autolaunch = read("Autolaunch") == "1";
    s.email = read("Email") == "1";
    s.combineDocuments = read("Combine Documents") == "1";
    s.processPdf = read("ProcessPDF");
    s.conversionParameters = read("Conversion Parameters");
    if (s.conversionParameters.empty())
        s.conversionParameters = kDefaultConversionParameters;
    s.fixedDir = read("Fixed Dir");
    s.outputFile = read("Output File");
    s.outputFolder = read("Output Folder");
    return s;
}

} // namespace zq::printer
