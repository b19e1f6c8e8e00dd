// setup: installs the virtual printer "ZINTOR" (no argument), uninstalls it ("uninstall"), or
// starts the command line it is given, hidden.

#include "SetupApp.h"

namespace {
setup::CSetupApp theApp;
}

int main() {
    return win::AfxWinMain();
}
