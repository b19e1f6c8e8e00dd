#include "SetupApp.h"

#include "InstallRoad.h"
#include "SetupShell.h"
#include "Uninstall.h"
#include "ui/MessageBox.h"

namespace setup {

win::BOOL CSetupApp::InitInstance() {
    const std::string& arguments = m_lpCmdLine;
    if (arguments.empty()) {
        if (RegistryUsable())
            InstallPrinter();
    } else if (arguments == "uninstall") {
        if (RegistryUsable() && win::AfxMessageBox("Are your sure you want to uninstall zintor?",
                                                   win::MB_YESNO) == win::IDYES)
            UninstallPrinter(false);
    } else {
        // Whether it started is not looked at: a wrong name fails without a word.
        StartHidden(arguments);
    }
    return win::FALSE;
}

} // namespace setup
