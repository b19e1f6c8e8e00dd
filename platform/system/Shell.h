#pragma once

// The shell's calls: opening a document or address with its associated program, the change
// notification and the setting-change broadcast. Every open is recorded in the machine's
// file "shell-open.log" and carried out with xdg-open when a desktop session is at hand
// (DISPLAY or WAYLAND_DISPLAY) and the machine setting "shell.open" is not "record".
// The rundll32 lines of Processes.h record there as well: the Add Printer wizard as
// "wizard\tAddPrinter", a page that could not be opened as "failed\t<target>".
// Notifications and broadcasts only reach the machine's file "broadcasts.log": there are no
// top-level windows to wait for, so they never block.

#include "machine/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace win {

inline constexpr HWND HWND_BROADCAST = 0xFFFF;
inline constexpr UINT WM_SETTINGCHANGE = 0x001A;
inline constexpr UINT SMTO_NORMAL = 0x0000;
inline constexpr UINT SMTO_BLOCK = 0x0001;
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

inline constexpr LONG SHCNE_CREATE = 0x00000002;
inline constexpr LONG SHCNE_MKDIR = 0x00000008;
inline constexpr LONG SHCNE_RMDIR = 0x00000010;
inline constexpr LONG SHCNE_ASSOCCHANGED = 0x08000000;
inline constexpr UINT SHCNF_IDLIST = 0x0000;

// Results of ShellExecute: above 32 on success.
inline constexpr UINT_PTR SE_ERR_FNF = 2;
inline constexpr UINT_PTR SE_ERR_PNF = 3;
inline constexpr UINT_PTR SE_ERR_NOASSOC = 31;

// Opens a document (a Windows or host path, which must exist) or an address ("scheme:..."
// with a scheme of two letters or more). operation null or "open"; parameters are recorded
// and otherwise unused. The line recorded is "<operation>\t<file>".
UINT_PTR ShellExecute(HWND window, const char* operation, std::string_view file,
                      const char* parameters, const char* directory, int showCommand);

// Recorded as "SHChangeNotify\t0x<event id, 8 hex digits>\t0x<flags, 4 hex digits>".
void SHChangeNotify(LONG eventId, UINT flags, const void* item1, const void* item2);

// Recorded as "SendMessageTimeout\t0x<window>\t0x<message>\t<wParam>\t<text>"; the text is
// the lParam string ("Environment" for an environment change). Answers at once with
// *result 0 and TRUE.
BOOL SendMessageTimeout(HWND window, UINT message, WPARAM wParam, const char* lParam, UINT flags,
                        UINT timeoutMs, DWORD_PTR* result);

// The lines of a machine file of this module ("shell-open.log", "broadcasts.log"), oldest
// first, from every process.
std::vector<std::string> RecordedShellLines(std::string_view logName);

} // namespace win
