/*
 * Turns the install road's stops into messages for the user. A missing product folder and a
 * spooler that gives no driver folder are both caught before anything changes, while an unfinished
 * install comes after the printer is added and so writes the uninstall entry before its message.
 * Messages name the setup log found through SetupLogFile of the install root.
 */
#include "InstallStops.h"

#include "Completion.h"
#include "InstallRoad.h"
#include "SetupShell.h"
#include "files/Files.h"
#include "framework/AfxString.h"
#include "framework/WinApp.h"

namespace setup {

using namespace win;

bool ProductFolderPresent(const InstallRoad& road) {
    // The check fails when the install root names no product folder or when that path is a file
    // rather than a folder.
    const std::string folder = road.productFile("res\\drivedir");
    const DWORD attributes = GetFileAttributes(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    AfxMessageBox("Setup cannot install ZINTOR: the folder " + folder +
                  " of the printer product does not exist. The registry value \"Path\" of "
                  "HKEY_LOCAL_MACHINE\\Software\\Zintor must name the folder that holds zintor\\, "
                  "with a trailing backslash. Nothing was changed.");
    return false;
}

void ReportDriverFolderFailure(const InstallRoad& road, DWORD error) {
    // An unreachable RPC server gets its own page of instructions, opened unless the run is quiet,
    // instead of the message below.
    if (error == RPC_S_SERVER_UNAVAILABLE) {
        OpenPageUnlessQuiet(road, ShowRpcInstructions(road));
        return;
    }
    AfxMessageBox(AfxFormat("Setup cannot install ZINTOR: the print spooler did not give its "
                            "printer driver folder (error %lu). Nothing was changed. The setup "
                            "log %s records the error.",
                            static_cast<unsigned long>(error),
                            SetupLogFile(road.installDir).c_str()));
}

void ReportUnfinishedInstall(const InstallRoad& road) {
    WriteUninstallEntry();
    AfxMessageBox("Setup could not complete the installation of ZINTOR: a file of the printer "
                  "product could not be read. The setup log " +
                  SetupLogFile(road.installDir) +
                  " has the details. ZINTOR can be removed through Add/Remove Programs.");
}

} // namespace setup
