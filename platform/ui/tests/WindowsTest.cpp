#include "ui/Windows.h"

#include "ui/Form.h"
#include "ui/HeadlessToolkit.h"

#include <gtest/gtest.h>

using namespace win;

namespace {

std::vector<UINT> gMessages;

LRESULT Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    gMessages.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

WNDCLASSA recordingClass(const char* name) {
    WNDCLASSA c{};
    c.lpfnWndProc = Recording;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = name;
    return c;
}

TEST(WindowClasses, AreRegisteredOnceAndUnregisteredWithoutWindows) {
    const WNDCLASSA c = recordingClass("TestClass");
    EXPECT_NE(RegisterClassA(&c), 0);
    EXPECT_EQ(RegisterClassA(&c), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    const HWND window = CreateWindowExA(0, "testclass", "t", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0u);
    EXPECT_FALSE(UnregisterClassA("TestClass", 0));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassA("TestClass", 0));
    EXPECT_FALSE(UnregisterClassA("TestClass", 0));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_EQ(CreateWindowExA(0, "TestClass", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0u);
}

TEST(AWindow, GetsItsCreationAndDestructionMessagesAndKeepsItsProperties) {
    const WNDCLASSA c = recordingClass("Recorded");
    RegisterClassA(&c);
    gMessages.clear();
    const HWND window = CreateWindowExA(WS_EX_APPWINDOW, "Recorded", "Title", WS_VISIBLE, 1, 2, 0,
                                        0, 0, 0, 0, nullptr);
    EXPECT_EQ(gMessages,
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW}));
    EXPECT_EQ(GetWindowText(window), "Title");
    EXPECT_TRUE(SetPropA(window, "Name", 42));
    EXPECT_EQ(GetPropA(window, "NAME"), 42u);
    EXPECT_EQ(RemovePropA(window, "name"), 42u);
    EXPECT_EQ(GetPropA(window, "Name"), 0u);
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, 7), 0);
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, 8), 7);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 8);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_SMALL, 0), 0);

    const HMENU menu = GetSystemMenu(window, FALSE);
    EXPECT_EQ(GetSystemMenu(window, FALSE), menu);
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    EXPECT_TRUE(DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND));
    EXPECT_FALSE(DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    EXPECT_EQ(GetMenuItemID(menu, 0), SC_RESTORE);
    EXPECT_EQ(GetMenuItemID(menu, 1), SC_SIZE);

    gMessages.clear();
    SendMessageA(window, WM_CLOSE, 0, 0); // the default destroys it
    EXPECT_EQ(gMessages, (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    UnregisterClassA("Recorded", 0);
}

TEST(AForm, IsAWindowOfTheTableThatTheWindowCallsReach) {
    ui::HeadlessToolkit toolkit;
    ui::SetToolkit(&toolkit);
    ui::Form form("frmTable");
    std::vector<ui::UnloadMode> closes;
    form.onQueryUnload = [&](int& cancel, ui::UnloadMode mode) {
        closes.push_back(mode);
        cancel = 1;
    };
    form.Load();
    const HWND owner = static_cast<HWND>(GetWindowLongA(form.hWnd(), GWL_HWNDPARENT));
    EXPECT_TRUE(IsWindow(owner)) << "owned by the program's hidden window at first";
    EXPECT_EQ(GetClassName(form.hWnd()), "ZqForm");
    EXPECT_FALSE(DestroyWindow(form.hWnd())) << "a form goes with its unloading";
    SendMessageA(form.hWnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closes, (std::vector<ui::UnloadMode>{ui::UnloadMode::ControlMenu}));
    EXPECT_TRUE(ReleaseCapture());
    SendMessageA(form.hWnd(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(toolkit.systemMoves(), 1);
    MINMAXINFO limits{};
    DefWindowProcA(form.hWnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMaxTrackSize.x, toolkit.screen().width);
    form.Discard();
    EXPECT_FALSE(IsWindow(form.hWnd()));
    ui::SetToolkit(nullptr);
}

} // namespace
