#pragma once

// Starting programs as Windows does, from one command line: CreateProcess and WinExec. The
// line is split by CommandLineToArgv's rules and run as an argument vector, never through a
// shell. The child keeps no descriptor of ours: its standard input is empty and its output
// goes to the machine's file "processes.log". Two command lines of the system itself have
// no program here and are carried out by the shell calls instead (see Shell.h):
// "rundll32.exe url.dll,FileProtocolHandler <document or address>" and
// "rundll32.exe shell32.dll,SHHelpShortcuts_RunDLL AddPrinter".

#include "machine/WinTypes.h"

#include <string>
#include <string_view>

namespace win {

inline constexpr DWORD CREATE_NEW_PROCESS_GROUP = 0x00000200;
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

inline constexpr WORD SW_HIDE = 0;
inline constexpr WORD SW_SHOWNORMAL = 1;
inline constexpr WORD SW_SHOWMINIMIZED = 2;
inline constexpr WORD SW_SHOWMAXIMIZED = 3;
inline constexpr WORD SW_SHOW = 5;
inline constexpr WORD SW_SHOWDEFAULT = 10;

inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;

struct STARTUPINFO {
    DWORD cb = sizeof(STARTUPINFO);
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess = 0;
    HANDLE hThread = 0;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// The program is applicationName when given (a Windows or host path), otherwise the
// command line's first token, looked up as Windows does: a path as it stands; a bare name
// in the running program's folder, the current folder, the system folder, the Windows folder
// and then PATH. A name without extension is also tried with ".exe", a name ending in ".exe"
// also without it (host programs have none). Not found: FALSE and ERROR_FILE_NOT_FOUND.
// The show state, when STARTF_USESHOWWINDOW is set, reaches the child as the environment
// variable ZQ_SHOWWINDOW (the SW_ number). CREATE_NEW_PROCESS_GROUP puts the child in a
// process group of its own. environment, when given, is a block of "name=value" texts each
// ended by a zero byte, the block by a second one; otherwise ours is copied. Handles are
// never inherited, whatever inheritHandles says: the platform's handles are not descriptors.
// The caller closes both handles; the child runs on when they are closed.
BOOL CreateProcess(const char* applicationName, std::string_view commandLine,
                   const void* processAttributes, const void* threadAttributes, BOOL inheritHandles,
                   DWORD creationFlags, const char* environment, const char* currentDirectory,
                   const STARTUPINFO* startupInfo, PROCESS_INFORMATION* processInformation);

// Starts the command line with the show state; greater than 31 on success, otherwise the
// error (ERROR_FILE_NOT_FOUND, ...).
UINT WinExec(std::string_view commandLine, UINT showCommand);

// For a process handle, and for a mutex handle (Mutex.h).
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
BOOL CloseHandle(HANDLE handle);

// The Windows path of the running executable (the module 0 only).
std::string GetModuleFileName();

} // namespace win
