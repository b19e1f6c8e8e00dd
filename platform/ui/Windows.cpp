#include "ui/Windows.h"

#include "machine/AsciiCase.h"
#include "ui/Form.h"
#include "ui/Toolkit.h"

#include <algorithm>
#include <map>
#include <memory>

namespace win {

namespace {

struct WindowClass {
    std::string name;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = 0;
};

struct SystemMenuItem {
    UINT id;
    std::string text;
};

struct Window {
    std::string className;
    WNDPROC procedure = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    HWND owner = 0;
    std::vector<std::pair<std::string, HANDLE>> properties;
    HICON smallIcon = 0;
    HICON bigIcon = 0;
    HMENU systemMenu = 0;
};

// Everything runs on the thread of the forms; the table is that thread's.
struct Table {
    std::vector<WindowClass> classes;
    std::map<HWND, Window> windows;
    std::vector<HWND> order;
    std::map<HMENU, std::vector<SystemMenuItem>> menus;
    HWND nextWindow = 0x1000;
    HMENU nextMenu = 0x5000;
    ATOM nextAtom = 0xC000;
};

Table& table() {
    static Table t;
    return t;
}

constexpr HINSTANCE kModule = 0x400000;

WindowClass* findClass(const char* name) {
    if (!name)
        return nullptr;
    for (auto& c : table().classes)
        if (equalsIgnoringCase(c.name, name))
            return &c;
    return nullptr;
}

Window* findWindow(HWND window) {
    auto found = table().windows.find(window);
    return found == table().windows.end() ? nullptr : &found->second;
}

Window* windowOrFail(HWND window) {
    Window* w = findWindow(window);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

std::vector<SystemMenuItem> defaultSystemMenu() {
    return {{SC_RESTORE, "&Restore"},   {SC_MOVE, "&Move"},         {SC_SIZE, "&Size"},
            {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"}, {MF_SEPARATOR_ID, ""},
            {SC_CLOSE, "&Close"}};
}

} // namespace

HINSTANCE GetModuleHandleA(const char* moduleName) {
    return moduleName ? 0 : kModule;
}

HCURSOR LoadCursorA(HINSTANCE, LONG cursorId) {
    return static_cast<HCURSOR>(0x7000 + static_cast<DWORD>(cursorId & 0xFFFF));
}

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (findClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    table().classes.push_back(
        {windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hInstance});
    return table().nextAtom++;
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    WindowClass* c = findClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    for (const auto& [handle, window] : table().windows) {
        if (equalsIgnoringCase(window.className, className)) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
    }
    auto& classes = table().classes;
    classes.erase(classes.begin() + (c - classes.data()));
    return TRUE;
}

BOOL IsClassRegistered(const char* className) {
    return findClass(className) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU, HINSTANCE, void*) {
    WindowClass* c = findClass(className);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return 0;
    }
    if (parent && !findWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const HWND handle = table().nextWindow++;
    Window window;
    window.className = c->name;
    window.procedure = c->procedure;
    window.text = windowName ? windowName : "";
    window.style = style;
    window.exStyle = exStyle;
    window.x = x;
    window.y = y;
    window.width = width;
    window.height = height;
    window.owner = parent;
    table().windows.emplace(handle, std::move(window));
    table().order.push_back(handle);

    MINMAXINFO limits{};
    SendMessageA(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    SendMessageA(handle, WM_NCCREATE, 0, 0);
    SendMessageA(handle, WM_CREATE, 0, 0);
    if (style & WS_VISIBLE)
        SendMessageA(handle, WM_SHOWWINDOW, TRUE, 0);
    return handle;
}

BOOL DestroyWindow(HWND window) {
    Window* w = windowOrFail(window);
    if (!w)
        return FALSE;
    if (ui::detail::formOfWindow(window)) {
        // A form goes with its unloading, which destroys its window itself.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SendMessageA(window, WM_DESTROY, 0, 0);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    if (Window* gone = findWindow(window))
        table().menus.erase(gone->systemMenu);
    table().windows.erase(window);
    auto& order = table().order;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
    std::vector<HWND> owned;
    for (auto& [handle, other] : table().windows) {
        if (other.owner == window) {
            other.owner = 0;
            owned.push_back(handle);
        }
    }
    for (HWND handle : owned)
        ui::detail::windowChanged(handle);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return findWindow(window) ? TRUE : FALSE;
}

std::string GetWindowText(HWND window) {
    Window* w = findWindow(window);
    return w ? w->text : std::string();
}

BOOL SetWindowTextA(HWND window, const char* text) {
    Window* w = windowOrFail(window);
    if (!w)
        return FALSE;
    w->text = text ? text : "";
    ui::detail::windowChanged(window);
    return TRUE;
}

std::string GetClassName(HWND window) {
    Window* w = findWindow(window);
    return w ? w->className : std::string();
}

std::vector<HWND> EnumWindows() {
    return table().order;
}

BOOL SetPropA(HWND window, const char* name, HANDLE data) {
    Window* w = windowOrFail(window);
    if (!w || !name)
        return FALSE;
    for (auto& [key, value] : w->properties) {
        if (equalsIgnoringCase(key, name)) {
            value = data;
            return TRUE;
        }
    }
    w->properties.emplace_back(name, data);
    return TRUE;
}

HANDLE GetPropA(HWND window, const char* name) {
    Window* w = findWindow(window);
    if (!w || !name)
        return 0;
    for (const auto& [key, value] : w->properties)
        if (equalsIgnoringCase(key, name))
            return value;
    return 0;
}

HANDLE RemovePropA(HWND window, const char* name) {
    Window* w = findWindow(window);
    if (!w || !name)
        return 0;
    auto& props = w->properties;
    for (auto it = props.begin(); it != props.end(); ++it) {
        if (equalsIgnoringCase(it->first, name)) {
            const HANDLE value = it->second;
            props.erase(it);
            return value;
        }
    }
    return 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = windowOrFail(window);
    if (!w)
        return 0;
    return w->procedure(window, message, wParam, lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(window);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_GETICON:
        return static_cast<LRESULT>(wParam == ICON_BIG ? w->bigIcon : w->smallIcon);
    case WM_SETICON: {
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        const HICON previous = slot;
        slot = static_cast<HICON>(lParam);
        ui::detail::windowChanged(window);
        return static_cast<LRESULT>(previous);
    }
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        if (limits) {
            const ui::ScreenSize screen = ui::CurrentToolkit().screen();
            limits->ptMaxSize = {screen.width, screen.height};
            limits->ptMaxPosition = {0, 0};
            limits->ptMinTrackSize = {0, 0};
            limits->ptMaxTrackSize = {screen.width, screen.height};
        }
        return 0;
    }
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION)
            if (ui::Form* form = ui::detail::formOfWindow(window))
                ui::CurrentToolkit().startSystemMove(*form);
        return 0;
    default:
        return 0;
    }
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    Window* w = windowOrFail(window);
    if (!w)
        return 0;
    LONG previous = 0;
    switch (index) {
    case GWL_HWNDPARENT:
        previous = static_cast<LONG>(w->owner);
        w->owner = findWindow(static_cast<HWND>(value)) ? static_cast<HWND>(value) : 0;
        break;
    case GWL_STYLE:
        previous = static_cast<LONG>(w->style);
        w->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ui::detail::windowChanged(window);
    return previous;
}

LONG GetWindowLongA(HWND window, int index) {
    Window* w = findWindow(window);
    if (!w)
        return 0;
    switch (index) {
    case GWL_HWNDPARENT:
        return static_cast<LONG>(w->owner);
    case GWL_STYLE:
        return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w->exStyle);
    default:
        return 0;
    }
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
    Window* w = windowOrFail(window);
    if (!w)
        return 0;
    if (revert) {
        table().menus.erase(w->systemMenu);
        w->systemMenu = 0;
        return 0;
    }
    if (!w->systemMenu) {
        w->systemMenu = table().nextMenu++;
        table().menus[w->systemMenu] = defaultSystemMenu();
    }
    return w->systemMenu;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    auto found = table().menus.find(menu);
    if (found == table().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    auto& items = found->second;
    if (flags & MF_BYPOSITION) {
        if (position >= items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return FALSE;
        }
        items.erase(items.begin() + position);
        return TRUE;
    }
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->id == position && position != MF_SEPARATOR_ID) {
            items.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
}

int GetMenuItemCount(HMENU menu) {
    auto found = table().menus.find(menu);
    if (found == table().menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(found->second.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
    auto found = table().menus.find(menu);
    if (found == table().menus.end() || position < 0 ||
        position >= static_cast<int>(found->second.size()))
        return 0xFFFFFFFFu;
    return found->second[static_cast<std::size_t>(position)].id;
}

BOOL ReleaseCapture() {
    return TRUE;
}

} // namespace win
