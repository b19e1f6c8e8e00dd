// The main window on Qt Widgets under the offscreen platform: its size, its built-in artwork
// as a grab shows it, the busy panel's colour, the taskbar title, and the list as Qt's own
// mouse and key events reach it.

#include "DesktopFixture.h"
#include "ui/qt/QtToolkit.h"
#include "ui/qt/StartToolkit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

using namespace lumatro;
using namespace lumatro::test;

namespace {

// Qt first, before anything makes a plain event loop.
class QtFirst : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "desktop_qt_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("ZQ_UI", "qt");
        ASSERT_TRUE(win::ui::StartToolkit(argc, argv, win::ui::ToolkitUse::Windows));
    }
};
const auto* const gQt = ::testing::AddGlobalTestEnvironment(new QtFirst);

struct OnQt : DesktopFixture {
    OnQt() {
        static win::ui::QtToolkit qt;
        win::ui::SetToolkit(&qt);
    }
    QImage grab() {
        return win::ui::WidgetOf(window())->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

bool opaque(const win::ui::Control& c) {
    using win::ui::ControlKind;
    if (!c.Visible())
        return false;
    if (c.kind() == ControlKind::Label)
        return !static_cast<const win::ui::Label&>(c).Caption().empty();
    return c.kind() != ControlKind::Image;
}

TEST_F(OnQt, ShowsTheBuiltInArtworkAt421By311) {
    ASSERT_TRUE(start());
    QWidget* widget = win::ui::WidgetOf(window());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->size(), QSize(421, 311));
    EXPECT_TRUE(widget->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(widget->windowTitle(), "Lumatro") << "the taskbar proxy's title";

    const QImage shot = grab();
    const QImage artwork =
        window().builtInBackground().image()->convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), artwork.size());
    // Every pixel that no widget paints over is the artwork's.
    std::vector<QRect> painted;
    for (const win::ui::Control* c : window().controls())
        if (opaque(*c))
            if (QWidget* w = win::ui::WidgetOf(*c))
                painted.push_back(QRect(w->mapTo(widget, QPoint(0, 0)), w->size()));
    int compared = 0;
    int differing = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (std::any_of(painted.begin(), painted.end(),
                            [x, y](const QRect& r) { return r.contains(x, y); }))
                continue;
            ++compared;
            differing += shot.pixel(x, y) != artwork.pixel(x, y);
        }
    }
    if (const char* keep = std::getenv("ZQ_KEEP_GRAB"))
        shot.save(keep);
    EXPECT_GT(compared, 421 * 311 / 3);
    EXPECT_EQ(differing, 0);
    // The title bar as drawn.
    EXPECT_EQ(QColor(shot.pixel(250, 12)), QColor(0x1B, 0x2D, 0x5C));
    close();
}

TEST_F(OnQt, PaintsTheBusyPanelInItsColour) {
    ASSERT_TRUE(start());
    window().PctInfo.setVisible(true);
    const QImage shot = grab();
    EXPECT_EQ(QColor(shot.pixel(51 + 4, 80 + 4)), QColor(96, 200, 249));
    EXPECT_EQ(QColor(shot.pixel(51 + 320, 80 + 64)), QColor(96, 200, 249));
    window().PctInfo.setVisible(false);
    close();
}

TEST_F(OnQt, ShowsTheListAndKeepsItsSelectionOnARightClick) {
    ASSERT_TRUE(start());
    for (const char* entry :
         {"Z:\\home\\ann\\report.doc", "Z:\\home\\ann\\figures.xls", "Z:\\home\\ann\\slides.ppt"})
        window().LstFile.AddItem(entry);
    auto* list = qobject_cast<QListWidget*>(win::ui::WidgetOf(window().LstFile));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "Z:\\home\\ann\\figures.xls");

    // Taking the focus makes an entry current, not selected; a left click selects.
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(list, &focus);
    EXPECT_EQ(window().LstFile.ListIndex(), -1);
    const QPoint first = list->visualItemRect(list->item(0)).center();
    QMouseEvent left(QEvent::MouseButtonPress, first, list->viewport()->mapToGlobal(first),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &left);
    EXPECT_EQ(window().LstFile.ListIndex(), 0);

    // A right click on the second entry: the list's menu, closed as soon as it shows.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    EXPECT_EQ(window().LstFile.ListIndex(), 0);
    EXPECT_EQ(list->currentRow(), 0);

    // The window as the README shows it, when asked for.
    window().OptLink.setValue(win::ui::kChecked);
    window().BarProgress.setValue(40);
    if (const char* keep = std::getenv("ZQ_README_SHOT"))
        grab().save(keep);

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    EXPECT_EQ(window().LstFile.ListCount(), 2);
    EXPECT_EQ(list->count(), 2);
    close();
}

} // namespace
