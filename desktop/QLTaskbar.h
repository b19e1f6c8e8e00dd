#pragma once

// The taskbar proxy: a borderless form gets no taskbar entry of its own, so an invisible,
// zero-size application window of the class "kxTaskbarProxy" holds one for it, with the
// program's title and the form's icons, owns the form, and hands a close request on to it.
// One proxy per form name; the records live for the whole run.

#include "ui/Form.h"
#include "ui/Windows.h"

#include <string>
#include <vector>

namespace lumatro::QLTaskbar {

struct WindowRef {
    std::string vFather; // the form's name
    win::HWND vFatherHWnd = 0;
    win::HWND m_hOwner = 0; // the proxy
};

inline constexpr const char* kProxyClass = "kxTaskbarProxy";
inline constexpr const char* kProxyProperty = "kxhWndProxy";

void AddTaskbarProxy(win::ui::Form& frm, const std::string& title);
void RemoveTaskbarProxy(win::ui::Form& frm);
void SetOwner(win::ui::Form& frm, bool attach, win::HWND hWndProxy);
bool IsRegistered(const win::ui::Form& frm);
void AddWindowRef(const win::ui::Form& frm, win::HWND hWndProxy);
win::HWND RemoveWindowRef(const win::ui::Form& frm);
// From 1; 0 when no record has that proxy.
std::int16_t IndexOfProxy(win::HWND hWndProxy);
win::LRESULT ProxyWndProc(win::HWND hWnd, win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam);

// The module's records and the owner kept, as tests look at them.
const std::vector<WindowRef>& WindowRefs();
win::HWND OldOwner();

} // namespace lumatro::QLTaskbar
