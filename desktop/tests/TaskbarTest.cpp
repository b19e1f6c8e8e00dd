// The taskbar proxy on the window table.

#include "QLTaskbar.h"
#include "ui/HeadlessToolkit.h"
#include "ui/Picture.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace lumatro;
using namespace win;

namespace {

struct AForm : ui::Form {
    explicit AForm(const char* name) : Form(name) {
        QImage image(48, 48, QImage::Format_RGB888);
        image.fill(Qt::blue);
        setIcon(ui::Picture(image));
        move(100, 120, 421, 311);
        onQueryUnload = [this](int& cancel, ui::UnloadMode mode) {
            modes.push_back(mode);
            cancel = refuse;
        };
        Load();
    }
    ~AForm() override { QLTaskbar::RemoveTaskbarProxy(*this); }
    std::vector<ui::UnloadMode> modes;
    int refuse = 1;
};

HWND proxyOf(const ui::Form& form) {
    for (const auto& ref : QLTaskbar::WindowRefs())
        if (ref.vFather == form.Name())
            return ref.m_hOwner;
    return 0;
}

TEST(TheTaskbarProxy, GivesTheFormOneInvisibleApplicationWindow) {
    AForm form("frmMain");
    const HWND before = static_cast<HWND>(GetWindowLongA(form.hWnd(), GWL_HWNDPARENT));
    QLTaskbar::AddTaskbarProxy(form, "Lumatro");
    QLTaskbar::AddTaskbarProxy(form, "Again");
    ASSERT_EQ(QLTaskbar::WindowRefs().size(), 1u);
    const HWND proxy = proxyOf(form);
    EXPECT_EQ(GetClassName(proxy), "kxTaskbarProxy");
    EXPECT_EQ(GetWindowText(proxy), "Lumatro");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(proxy, GWL_EXSTYLE)), 0x00040020u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(proxy, GWL_STYLE)), 0x10C80000u);
    EXPECT_EQ(GetPropA(proxy, "kxhWndProxy"), form.hWnd());
    EXPECT_EQ(static_cast<HWND>(GetWindowLongA(form.hWnd(), GWL_HWNDPARENT)), proxy);
    EXPECT_EQ(QLTaskbar::OldOwner(), before);
    const auto icon = static_cast<ui::HICON>(SendMessageA(proxy, WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(ui::IconPicture(icon), form.Icon());
    EXPECT_EQ(form.taskbarTitle(), "Lumatro");
    EXPECT_EQ(form.taskbarIcon(), form.Icon());

    // The system menu has lost Move and nothing else.
    const HMENU menu = GetSystemMenu(proxy, FALSE);
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        EXPECT_NE(GetMenuItemID(menu, i), SC_MOVE);

    // The proxy can never be given a size.
    MINMAXINFO limits{{7, 8}, {100, 100}, {5, 5}, {10, 10}, {800, 600}};
    SendMessageA(proxy, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptReserved.x, 7);
    EXPECT_EQ(limits.ptMaxTrackSize.x, 0);
    EXPECT_EQ(limits.ptMaxSize.y, 0);

    // A close reaches the form, which decides; the proxy stays.
    SendMessageA(proxy, WM_CLOSE, 0, 0);
    EXPECT_EQ(form.modes, (std::vector<ui::UnloadMode>{ui::UnloadMode::ControlMenu}));
    EXPECT_TRUE(IsWindow(proxy));

    QLTaskbar::RemoveTaskbarProxy(form);
    EXPECT_FALSE(IsWindow(proxy));
    EXPECT_EQ(static_cast<HWND>(GetWindowLongA(form.hWnd(), GWL_HWNDPARENT)), before);
    EXPECT_FALSE(IsClassRegistered("kxTaskbarProxy"));
    EXPECT_EQ(form.taskbarTitle(), "");
    QLTaskbar::AddTaskbarProxy(form, "Lumatro");
    EXPECT_TRUE(IsClassRegistered("kxTaskbarProxy")) << "registered anew";
}

TEST(TheTaskbarProxy, KeepsOneRecordPerNameAndOneOldOwner) {
    EXPECT_FALSE(QLTaskbar::IsRegistered(AForm("nobody")));
    AForm first("frmMain");
    AForm twin("frmMain");
    AForm other("frmOther");
    EXPECT_EQ(QLTaskbar::RemoveWindowRef(first), 0u);
    EXPECT_EQ(QLTaskbar::IndexOfProxy(12345), 0);
    QLTaskbar::AddTaskbarProxy(first, "Lumatro");
    QLTaskbar::AddTaskbarProxy(twin, "Lumatro");
    EXPECT_EQ(QLTaskbar::WindowRefs().size(), 1u) << "a form of the same name counts as attached";

    ui::Form owner("frmOwner");
    owner.Load();
    SetWindowLongA(other.hWnd(), GWL_HWNDPARENT, static_cast<LONG>(owner.hWnd()));
    QLTaskbar::AddTaskbarProxy(other, "Other");
    EXPECT_EQ(QLTaskbar::OldOwner(), owner.hWnd());
    EXPECT_EQ(QLTaskbar::IndexOfProxy(proxyOf(other)), 2);
    QLTaskbar::RemoveTaskbarProxy(first);
    EXPECT_EQ(static_cast<HWND>(GetWindowLongA(first.hWnd(), GWL_HWNDPARENT)), owner.hWnd())
        << "the one owner kept is the last attached form's";
}

} // namespace
