// setup: installs the virtual printer "ZINTOR" (no argument), uninstalls it ("uninstall"), or
// starts the command line it is given, hidden. Its message boxes are Qt's when it has a
// display, else the machine's log.

#include "SetupApp.h"
#include "ui/qt/StartToolkit.h"

namespace {
setup::CSetupApp theApp;
}

int main(int argc, char** argv) {
    win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::MessageBoxes);
    return win::AfxWinMain();
}
