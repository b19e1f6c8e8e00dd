#pragma once

// The application framework's application object: one per program, named after the running
// executable unless given a name, with the start-up routine a program overrides. AfxWinMain
// runs it as the framework's own entry point does: the argument text of the command line,
// then InitInstance; a program that returns FALSE there ends without a message loop.

#include "machine/WinTypes.h"

#include <string>

namespace win {

class CWinApp {
public:
    // No name: the file name of the running executable, without folder and extension.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return FALSE; }
    // What runs after a start-up that returned TRUE; this framework has no windows to serve,
    // so it ends at once.
    virtual int Run() { return ExitInstance(); }
    // The process's exit code.
    virtual int ExitInstance() { return 0; }

    // The application's name, the caption of its message boxes.
    std::string m_pszAppName;
    // The command line behind the program's own name and the blanks after it.
    std::string m_lpCmdLine;
};

// The one application object, or nullptr when the program made none.
CWinApp* AfxGetApp();

// Runs the application object with the process's command line; the exit code.
int AfxWinMain();

// A message box without an owner window, captioned with the application's name. A type
// without an icon gets the one its buttons suggest: a question mark for Yes and No, an
// exclamation mark otherwise.
int AfxMessageBox(const std::string& text, UINT type = 0);

// The file name of the running executable without folder and extension.
std::string ExecutableTitle();

} // namespace win
