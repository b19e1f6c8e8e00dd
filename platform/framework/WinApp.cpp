#include "framework/WinApp.h"

#include "system/CommandLine.h"
#include "system/HostProcess.h"
#include "ui/MessageBox.h"

namespace win {
namespace {
CWinApp* theApp = nullptr;
} // namespace

std::string ExecutableTitle() {
    std::string name = host::selfExecutable().filename().string();
    auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

CWinApp::CWinApp(const char* appName)
    : m_pszAppName(appName ? std::string(appName) : ExecutableTitle()) {
    theApp = this;
}

CWinApp::~CWinApp() {
    if (theApp == this)
        theApp = nullptr;
}

CWinApp* AfxGetApp() {
    return theApp;
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (!app)
        return 1;
    app->m_lpCmdLine = CommandLineArguments(GetCommandLine());
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

int AfxMessageBox(const std::string& text, UINT type) {
    if ((type & 0xF0) == 0)
        type |= (type & 0x0F) == MB_YESNO || (type & 0x0F) == MB_YESNOCANCEL ? MB_ICONQUESTION
                                                                             : MB_ICONEXCLAMATION;
    CWinApp* app = AfxGetApp();
    return MessageBox(text, app ? app->m_pszAppName : ExecutableTitle(), type);
}

} // namespace win
