// The Qt Widgets backend under the offscreen platform.

#include "ui/qt/QtToolkit.h"

#include "QtTestApplication.h"
#include "files/Files.h"
#include "testsupport/TestMachine.h"
#include "ui/CommonDialog.h"
#include "ui/Controls.h"
#include "ui/Form.h"
#include "ui/Windows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace win;
using namespace win::ui;

namespace {

struct AQtForm : ::testing::Test {
    void SetUp() override { zq::test::StartQtOffscreen(); }
    zq::test::TestMachine machine;
};

struct Sample : Form {
    Sample() : Form("frmSample") { move(10, 20, 300, 200); }
    Label caption{*this, "LblCaption"};
    ListBox list{*this, "LstFiles"};
    CheckBox box{*this, "ChkBox"};
};

void click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST_F(AQtForm, IsAFramelessWindowLaidOutByItsControls) {
    Sample form;
    form.caption.move(5, 5, 100, 20);
    form.list.move(5, 30, 200, 100);
    form.Show();
    QWidget* window = WidgetOf(form);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(300, 200));
    EXPECT_EQ(WidgetOf(form.list)->geometry(), QRect(5, 30, 200, 100));
    EXPECT_EQ(WidgetOf(form.list)->parentWidget(), window);
    form.list.setVisible(false);
    EXPECT_FALSE(WidgetOf(form.list)->isVisible());
    form.Unload();
    EXPECT_FALSE(WidgetOf(form));
}

TEST_F(AQtForm, HandsWhatTheUserDoesToItsControls) {
    Sample form;
    form.caption.move(5, 5, 100, 20);
    form.list.move(5, 30, 200, 100);
    form.box.move(220, 30, 20, 20);
    int clicks = 0;
    std::vector<int> presses;
    form.caption.onClick = [&] { ++clicks; };
    form.list.onMouseDown = [&](int button, int, int, int) { presses.push_back(button); };
    form.Show();

    click(WidgetOf(form.caption), QPoint(10, 10));
    EXPECT_EQ(clicks, 1);
    auto* list = static_cast<QListWidget*>(WidgetOf(form.list));
    click(list->viewport(), QPoint(10, 10), Qt::RightButton);
    EXPECT_EQ(presses, (std::vector<int>{kRightButton}));

    static_cast<QCheckBox*>(WidgetOf(form.box))->click();
    EXPECT_EQ(form.box.Value(), kChecked);

    form.list.AddItem("a");
    form.list.AddItem("b");
    list->setCurrentRow(1);
    EXPECT_EQ(form.list.ListIndex(), 1);
    form.list.RemoveItem(1);
    EXPECT_EQ(list->count(), 1);

    // A click that closes the window it is in.
    form.caption.onClick = [&] { form.Unload(); };
    click(WidgetOf(form.caption), QPoint(10, 10));
    EXPECT_FALSE(form.loaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AQtForm, LeavesTheCloseOfTheWindowSystemToTheForm) {
    Sample form;
    int asked = 0;
    form.onQueryUnload = [&](int& cancel, UnloadMode mode) {
        EXPECT_EQ(mode, UnloadMode::ControlMenu);
        cancel = ++asked == 1;
    };
    form.Show();
    WidgetOf(form)->close();
    EXPECT_TRUE(WidgetOf(form)->isVisible()) << "the form decides, after the event";
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form.loaded());
    WidgetOf(form)->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.loaded());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    form.Unload();
}

TEST_F(AQtForm, ShowsTheTitleAndIconOfItsApplicationWindowOwnerOnTheTaskbar) {
    Sample form;
    form.setCaption("");
    form.Show();
    WNDCLASSA proxyClass{};
    proxyClass.lpfnWndProc = DefWindowProcA;
    proxyClass.lpszClassName = "QtTestProxy";
    RegisterClassA(&proxyClass);
    const HWND owner = CreateWindowExA(WS_EX_APPWINDOW, "QtTestProxy", "Lumatro",
                                       WS_VISIBLE | WS_CAPTION, 0, 0, 0, 0, 0, 0, 0, nullptr);
    const LONG previous = SetWindowLongA(form.hWnd(), GWL_HWNDPARENT, static_cast<LONG>(owner));
    EXPECT_EQ(WidgetOf(form)->windowTitle(), "Lumatro");
    SetWindowLongA(form.hWnd(), GWL_HWNDPARENT, previous);
    EXPECT_EQ(WidgetOf(form)->windowTitle(), "");
    DestroyWindow(owner);
    UnregisterClassA("QtTestProxy", 0);
    form.Unload();
}

// Not in the folder the process happens to be in (a program's own, such as a skin's): in the
// folder asked for, else the home folder; a typed name without extension takes the default.
TEST_F(AQtForm, OpensItsFileDialogInTheFolderAskedForOrTheHomeFolder) {
    const std::filesystem::path documents = machine.path() / "documents";
    std::filesystem::create_directories(documents / "elsewhere");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(documents / "elsewhere");
    struct Case {
        std::string initDir;
        QString opened;
    } cases[] = {{"", QDir::homePath()},
                 {WindowsPath(documents), QString::fromStdString(documents.string())}};
    for (const Case& c : cases) {
        QString opened;
        QString suffix;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            opened = dialog->directory().absolutePath();
            suffix = dialog->defaultSuffix();
            dialog->reject();
        });
        CommonDialog dialog;
        dialog.setInitDir(c.initDir);
        dialog.setDefaultExt("pdf");
        dialog.ShowSave();
        EXPECT_EQ(opened, c.opened) << c.initDir;
        EXPECT_EQ(suffix, "pdf");
    }
    std::filesystem::current_path(previous);
}

} // namespace
