#include "printer/ProductPayload.h"

namespace zq::printer {

namespace {

std::string monitorDll(const std::string& name, const std::string& program) {
    return "; " + name + ": redirecting port monitor of the ZINTOR printer\nprogram=" + program +
           "\n";
}

// Stand-ins for the driver's binaries and data blobs: a recognisable header, the name, and a
// few bytes that differ per file, so that a copy or a stored blob can be told apart.
std::string blob(const std::string& name) {
    std::string data = "ZQPAYLOAD " + name + "\n";
    unsigned char seed = 0;
    for (char c : name)
        seed = static_cast<unsigned char>(seed * 31 + static_cast<unsigned char>(c));
    for (int i = 0; i < 32; ++i)
        data += static_cast<char>(static_cast<unsigned char>(seed + i * 7));
    return data;
}

std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body><h1>" + title + "</h1>\n<p>" + body + "</p></body></html>\n";
}

} // namespace

std::vector<PayloadFile> payloadFiles(const std::string& program) {
    std::vector<PayloadFile> files;
    for (const char* dll : {"vexmon.dll", "vexmona.dll", "vexmon95.dll", "vexmona95.dll"})
        files.push_back({dll, monitorDll(dll, program)});
    for (const char* name :
         {// Windows 95, 98 and ME driver set
          "vexdriver.SPD", "ICONLIB.DLL", "PSCRIPT.GID", "PSMON.DLL", "FONTS.MFM", "PSCRIPT.DRV",
          "PSCRIPT.INI",
          // NT driver set
          "Pscript.dll", "Zintorui.dll", "Pscript.hlp",
          // common to every system
          "gs.PPD", "fontsub.tbl",
          // Windows 2000 and XP driver set
          "zintorps5.PPD", "pscript5.dll", "ps5ui.dll", "zintor.INI", "zintorui5.DLL",
          "pscript.ntf",
          // driver private data and default settings, read in place
          "printerdata.dat", "printerdata5.dat", "dfdevmd.dat", "dfdevmdnt.dat", "dfdevmdnt5.dat"})
        files.push_back({name, blob(name)});
    files.push_back({"rpcinaccessible.tmp",
                     page("ZINTOR: configure the printer by hand",
                          "The Remote Procedure Call service could not be reached while the "
                          "printer was installed. Start the service and run setup again.")});
    files.push_back(
        {"download.htm", page("ZINTOR needs a PostScript driver",
                              "Install a PostScript printer driver with the Add Printer wizard, "
                              "then run setup again.")});
    return files;
}

} // namespace zq::printer
