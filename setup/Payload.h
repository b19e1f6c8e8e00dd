#pragma once

// The printer product's payload: the names the install copies, in their order and spelling,
// and the copy itself.

#include <string>
#include <vector>

namespace setup {

inline const std::vector<std::string> kWindows9xSet = {
    "vexdriver.SPD", "ICONLIB.DLL", "PSCRIPT.GID", "PSMON.DLL",
    "FONTS.MFM",     "PSCRIPT.DRV", "PSCRIPT.INI"};
inline const std::vector<std::string> kNtSet = {"Pscript.dll", "Zintorui.dll", "Pscript.hlp"};
inline const std::vector<std::string> kCommonSet = {"gs.PPD", "fontsub.tbl"};
inline const std::vector<std::string> kWindows2000Set = {
    "zintorps5.PPD", "pscript5.dll", "ps5ui.dll", "zintor.INI", "zintorui5.DLL", "pscript.ntf"};

// The monitor DLL and its companion.
std::vector<std::string> MonitorDlls(const std::string& monitorDll);

// A whole file read as bytes, shared with other programs, and why it could not be.
struct FileBytes {
    enum class Failure { None, Open, Memory, Read };
    Failure failure = Failure::None;
    std::string bytes;
};
FileBytes ReadFileBytes(const std::string& path);

// Copies one file whole; false on any failure, which it has logged naming the source. The
// source is read whole first and the destination replaced in one step (written beside it and
// renamed over it), so a failed copy leaves the old destination as it was.
bool CopyFile(const std::string& source, const std::string& destination);

// CopyFile(setupDir + "\res\drivedir\" + name, destinationFolder + name) for each name.
void CopyPayload(const std::string& setupDir, const std::vector<std::string>& names,
                 const std::string& destinationFolder);

} // namespace setup
