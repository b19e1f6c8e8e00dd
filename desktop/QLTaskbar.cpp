/*
 * Keeps one record per form name that links the form's window to an invisible proxy window holding
 * its taskbar entry. AddTaskbarProxy copies the form's icons onto a new proxy, tags the proxy with
 * the form's handle, makes the proxy the form's owner and records the pair. RemoveTaskbarProxy
 * undoes these steps after dropping the record. ProxyWndProc finds the record by proxy handle,
 * forwards a close to the form and keeps the proxy at zero size. The owner replaced by the latest
 * attach is kept module-wide for the next detach.
 */
#include "QLTaskbar.h"

#include <cstring>

namespace lumatro::QLTaskbar {

namespace {

// Searched linearly by form name or by proxy handle; IndexOfProxy's positions follow this
// insertion order.
std::vector<WindowRef> gWindowRefs;
// Written only by an attach; a detach writes back whatever the latest attach saved.
win::HWND gOldOwner = 0;

constexpr win::DWORD kProxyExStyle = win::WS_EX_APPWINDOW | win::WS_EX_TRANSPARENT;
constexpr win::DWORD kProxyStyle = win::WS_VISIBLE | win::WS_CAPTION | win::WS_SYSMENU;

// The first record with that name, or nullptr; AddWindowRef keeps names unique.
const WindowRef* find(const std::string& name) {
    for (const WindowRef& ref : gWindowRefs)
        if (ref.vFather == name)
            return &ref;
    return nullptr;
}

} // namespace

const std::vector<WindowRef>& WindowRefs() {
    return gWindowRefs;
}

win::HWND OldOwner() {
    return gOldOwner;
}

bool IsRegistered(const win::ui::Form& frm) {
    return find(frm.Name()) != nullptr;
}

// A second registration under the same form name is ignored, so the first proxy stays in force.
void AddWindowRef(const win::ui::Form& frm, win::HWND hWndProxy) {
    if (IsRegistered(frm))
        return;
    gWindowRefs.push_back({frm.Name(), frm.hWnd(), hWndProxy});
}

// Erases the record and hands back its proxy for teardown; 0 when the name has no record.
win::HWND RemoveWindowRef(const win::ui::Form& frm) {
    for (auto it = gWindowRefs.begin(); it != gWindowRefs.end(); ++it) {
        if (it->vFather == frm.Name()) {
            const win::HWND proxy = it->m_hOwner;
            gWindowRefs.erase(it);
            return proxy;
        }
    }
    return 0;
}

// Position plus one so that 0 can mean not found: the third record's proxy gives 3.
std::int16_t IndexOfProxy(win::HWND hWndProxy) {
    for (std::size_t i = 0; i < gWindowRefs.size(); ++i)
        if (gWindowRefs[i].m_hOwner == hWndProxy)
            return static_cast<std::int16_t>(i + 1);
    return 0;
}

void SetOwner(win::ui::Form& frm, bool attach, win::HWND hWndProxy) {
    // On a top-level window GWL_HWNDPARENT sets its owner; SetWindowLongA returns the previous
    // owner, which is saved here.
    if (attach)
        gOldOwner = static_cast<win::HWND>(win::SetWindowLongA(frm.hWnd(), win::GWL_HWNDPARENT,
                                                               static_cast<win::LONG>(hWndProxy)));
    else
        win::SetWindowLongA(frm.hWnd(), win::GWL_HWNDPARENT, static_cast<win::LONG>(gOldOwner));
}

void AddTaskbarProxy(win::ui::Form& frm, const std::string& title) {
    if (IsRegistered(frm))
        return;
    // The icons are read before the proxy exists so they can be copied onto it.
    const auto smallIcon = win::SendMessageA(frm.hWnd(), win::WM_GETICON, win::ICON_SMALL, 0);
    const auto bigIcon = win::SendMessageA(frm.hWnd(), win::WM_GETICON, win::ICON_BIG, 0);

    win::WNDCLASSA proxyClass{};
    proxyClass.style = 0;
    proxyClass.lpfnWndProc = ProxyWndProc;
    proxyClass.hInstance = win::GetModuleHandleA(nullptr);
    proxyClass.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    proxyClass.hbrBackground = static_cast<win::HBRUSH>(win::COLOR_BTNFACE + 1);
    proxyClass.lpszClassName = kProxyClass;
    win::RegisterClassA(&proxyClass); // may exist already: that is fine

    // Zero width and height at the form's position keep the proxy out of sight, while
    // WS_EX_APPWINDOW still gives it a taskbar button.
    const win::HWND proxy =
        win::CreateWindowExA(kProxyExStyle, kProxyClass, title.c_str(), kProxyStyle, frm.Left(),
                             frm.Top(), 0, 0, 0, 0, win::GetModuleHandleA(nullptr), nullptr);
    // Stores the form's handle on the proxy; RemoveTaskbarProxy removes it before destroying the
    // window.
    win::SetPropA(proxy, kProxyProperty, frm.hWnd());
    win::SendMessageA(proxy, win::WM_SETICON, win::ICON_SMALL, smallIcon);
    win::SendMessageA(proxy, win::WM_SETICON, win::ICON_BIG, bigIcon);
    // Move is deleted from the proxy's system menu, so the proxy cannot be moved from that menu.
    win::DeleteMenu(win::GetSystemMenu(proxy, win::FALSE), win::SC_MOVE, win::MF_BYCOMMAND);
    // The form is attached before the record is added; IsRegistered above has already ruled out a
    // duplicate.
    SetOwner(frm, true, proxy);
    AddWindowRef(frm, proxy);
}

void RemoveTaskbarProxy(win::ui::Form& frm) {
    // Removing the record first makes a form without a proxy return early, and ProxyWndProc no
    // longer finds this proxy while it is destroyed.
    const win::HWND proxy = RemoveWindowRef(frm);
    if (proxy == 0)
        return;
    SetOwner(frm, false, proxy);
    win::RemovePropA(proxy, kProxyProperty);
    win::DestroyWindow(proxy);
    win::UnregisterClassA(kProxyClass, win::GetModuleHandleA(nullptr));
}

win::LRESULT ProxyWndProc(win::HWND hWnd, win::UINT uMsg, win::WPARAM wParam, win::LPARAM lParam) {
    const std::int16_t pos = IndexOfProxy(hWnd);
    if (pos == 0)
        return win::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    // Copied rather than referenced, so the record stays usable even if handling the forwarded
    // message erases it from the vector.
    const WindowRef ref = gWindowRefs[static_cast<std::size_t>(pos - 1)];
    switch (uMsg) {
    case win::WM_CLOSE:
        // Returning 0 without DefWindowProcA leaves the proxy alive; the form decides whether it
        // closes.
        win::SendMessageA(ref.vFatherHWnd, win::WM_CLOSE, wParam, lParam);
        return 0;
    case win::WM_GETMINMAXINFO: {
        win::MINMAXINFO info;
        // Every maximum and tracking size is set to 0 so the proxy cannot be maximised or resized
        // into view; the structure is copied in, changed and copied back through lParam.
        std::memcpy(&info, reinterpret_cast<const void*>(lParam), sizeof info);
        info.ptMaxSize = {0, 0};
        info.ptMaxPosition = {0, 0};
        info.ptMinTrackSize = {0, 0};
        info.ptMaxTrackSize = {0, 0};
        std::memcpy(reinterpret_cast<void*>(lParam), &info, sizeof info);
        return 0;
    }
    default:
        return win::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    }
}

} // namespace lumatro::QLTaskbar
