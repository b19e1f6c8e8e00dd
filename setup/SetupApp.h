#pragma once

// The setup program's application object: no window, no message loop; its start-up routine
// picks the road from the argument text and runs it to its end.

#include "framework/WinApp.h"

namespace setup {

class CSetupApp : public win::CWinApp {
public:
    // Empty: install. Exactly "uninstall": uninstall once the user confirms. Anything else is
    // a command line started hidden, not waited for. Always FALSE: the program then ends.
    win::BOOL InitInstance() override;
};

} // namespace setup
