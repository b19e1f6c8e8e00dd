#pragma once

// The Win32 window calls a program makes directly: window classes, windows with their
// owner, text, styles, properties, icons and system menu, messages through the window
// procedures, and the mouse capture. They keep a window table of the process's own; forms
// (Form.h) are windows of it, so that the calls reach them too, while other windows exist
// only in the table, where tests see them. Handles are numbers of the table; results and
// last errors are Win32's.

#include "machine/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using ATOM = WORD;
using HINSTANCE = std::uintptr_t;
using HMENU = std::uintptr_t;
using HICON = std::uintptr_t;
using HCURSOR = std::uintptr_t;
using HBRUSH = std::uintptr_t;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = 0;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct POINT {
    LONG x = 0;
    LONG y = 0;
};

// 40 bytes, as WM_GETMINMAXINFO passes it.
struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};
static_assert(sizeof(MINMAXINFO) == 40);

inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;

inline constexpr WPARAM ICON_SMALL = 0;
inline constexpr WPARAM ICON_BIG = 1;
inline constexpr WPARAM HTCAPTION = 2;

inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_HWNDPARENT = -8;

inline constexpr DWORD WS_POPUP = 0x80000000u;
inline constexpr DWORD WS_VISIBLE = 0x10000000u;
inline constexpr DWORD WS_CAPTION = 0x00C00000u;
inline constexpr DWORD WS_SYSMENU = 0x00080000u;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020u;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000u;

inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR_ID = 0; // the command identifier of a separator

inline constexpr LONG IDC_ARROW = 32512;
inline constexpr int COLOR_BTNFACE = 15;

inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// The program's module instance.
HINSTANCE GetModuleHandleA(const char* moduleName);
// The handle of a standard cursor.
HCURSOR LoadCursorA(HINSTANCE instance, LONG cursorId);

// 0 and ERROR_CLASS_ALREADY_EXISTS when a class of that name is registered (names are
// case-insensitive).
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// FALSE and ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows of it exist.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
// Whether a class of that name is registered (GetClassInfo).
BOOL IsClassRegistered(const char* className);

// Sends WM_GETMINMAXINFO, WM_NCCREATE and WM_CREATE to the new window's procedure; a
// parent argument becomes the window's owner.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
// Sends WM_DESTROY and WM_NCDESTROY; forms refuse it (use Form::Unload).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
std::string GetWindowText(HWND window);
BOOL SetWindowTextA(HWND window, const char* text);
std::string GetClassName(HWND window);
// Every window of the table, in the order they were made.
std::vector<HWND> EnumWindows();

BOOL SetPropA(HWND window, const char* name, HANDLE data);
HANDLE GetPropA(HWND window, const char* name);
HANDLE RemovePropA(HWND window, const char* name);

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What a window gets without a procedure of its own: WM_CLOSE destroys it, WM_SETICON and
// WM_GETICON keep and give its icons, WM_GETMINMAXINFO gives the screen's limits,
// WM_NCLBUTTONDOWN with HTCAPTION lets the window system move a form with the mouse.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// GWL_HWNDPARENT sets the owner and returns the previous one; GWL_STYLE and GWL_EXSTYLE.
LONG SetWindowLongA(HWND window, int index, LONG value);
LONG GetWindowLongA(HWND window, int index);

// The window's own copy of the system menu: Restore, Move, Size, Minimize, Maximize, a
// separator and Close. revert TRUE drops the copy and returns 0.
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
// The command identifier at a position; 0 for a separator, 0xFFFFFFFF outside the menu.
UINT GetMenuItemID(HMENU menu, int position);

// No window of ours holds the mouse capture; always TRUE.
BOOL ReleaseCapture();

} // namespace win
